#include "CrossPlatform/vurov/Source/PellarPacketLayer.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/PellarPacketFormat.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PellarPacketLayer";

std::string hex(const std::vector<Byte>& bytes) { return hex_bytes_lowercase(bytes.data(), bytes.size()); }

}  // namespace

PellarPacketLayer::PellarPacketLayer(std::shared_ptr<IHardwareDevice> device, unsigned int maxPacketSize,
                                     unsigned int headerSize)
    : AdapterDevice(std::move(device)),
      m_reassembler(headerSize),
      m_maxPacketSize(maxPacketSize),
      m_headerSize(headerSize) {}

future<void> PellarPacketLayer::write(std::vector<Byte> message, bool blocking) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x original [W] was: %s", m_device->pid(), hex(message).c_str());
  std::vector<std::vector<Byte>> packets;
  const pellar::SplitError error = pellar::split_message(message, m_maxPacketSize, m_headerSize, packets);
  if (error != pellar::SplitError::None) {
    const char* text = error == pellar::SplitError::TooManyPackets ? "message longer than 128 packets"
                       : error == pellar::SplitError::ShortMessage ? "message shorter than its header"
                                                                   : "packet size too small for the header";
    VurovException failure(ErrorCode::WriteExceedsCollectionSize, text);
    failure.extract();
    return make_exceptional_future<void>(failure);
  }
  future<void> chain = make_ready_future();
  std::shared_ptr<IHardwareDevice> device = m_device;
  for (auto& packet : packets) {
    VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x converted [W] to: %s", m_device->pid(), hex(packet).c_str());
    chain = chain.then(
        [device, packet = std::move(packet), blocking](future<void>& previous) {
          previous.get();  // a failed packet fails every later one
          return device->write(packet, blocking);
        },
        "PellarPacketLayer::write");
  }
  return chain;
}

void PellarPacketLayer::onFastDisconnect() {
  m_reassembler.reset();
  publishFastDisconnect("PellarPacketLayer::FastDisconnect::onFastDisconnect");
}

void PellarPacketLayer::onRead(std::vector<Byte> packet, uint32_t value, uint32_t length) {
  auto result = m_reassembler.take(packet);
  using Kind = PellarReassembler::Result::Kind;
  switch (result.kind) {
    case Kind::PassThrough:
      publishRead(std::move(result.bytes), value, length, "PellarPacketLayer::Read::onRead");
      return;
    case Kind::Message: {
      // The transport below traced the packets that carried a Vextor message with their
      // bytes; what the packets make up here may also be a keyboard report taken apart, so
      // it is traced without its bytes.
      VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x converted [R] to: %s", m_device->pid(),
                  report_trace_text(result.bytes.data(), result.bytes.size(), false).c_str());
      const auto size = static_cast<uint32_t>(result.bytes.size());
      publishRead(std::move(result.bytes), value, size, "PellarPacketLayer::Read::onRead");
      return;
    }
    case Kind::Pending:
    case Kind::Ignored:
      return;
  }
}

}  // namespace vurov
