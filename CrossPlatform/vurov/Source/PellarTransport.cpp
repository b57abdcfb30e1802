#include "CrossPlatform/vurov/Source/PellarTransport.h"

#include <algorithm>

#include "CrossPlatform/vurov/Source/PellarTransportFormat.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

constexpr const char* kTag = "PellarTransport";

std::string hex(const std::vector<Byte>& bytes) { return hex_bytes_lowercase(bytes.data(), bytes.size()); }

}  // namespace

PellarTransport::PellarTransport(std::shared_ptr<IHardwareDevice> device, std::vector<Byte> headerBytes, bool lengthByte)
    : AdapterDevice(std::move(device)), m_headerBytes(std::move(headerBytes)), m_lengthByte(lengthByte) {}

future<void> PellarTransport::write(std::vector<Byte> report, bool blocking) {
  VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x original [W] was: %s", m_device->pid(), hex(report).c_str());
  auto converted = pellar::to_transport(report, m_headerBytes, m_lengthByte);
  if (!converted) {
    VurovException failure(ErrorCode::WriteExceedsCollectionSize, "report shorter than two bytes");
    failure.extract();
    return make_exceptional_future<void>(failure);
  }
  VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x converted [W] to: %s", m_device->pid(), hex(*converted).c_str());
  return m_device->write(std::move(*converted), blocking);
}

bool PellarTransport::carries(const std::vector<Byte>& report) const {
  const size_t k = m_headerBytes.size();
  return k != 0 && report.size() > k && std::equal(m_headerBytes.begin(), m_headerBytes.end(), report.begin() + 1);
}

void PellarTransport::onRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  auto converted = pellar::from_transport(report, m_headerBytes.size(), m_lengthByte);
  if (converted) {
    if (runtime_log::enabled()) {
      // Every read is converted, but only one behind the transport's header is a Vextor
      // message: any other (a keyboard report of the same device) is traced without its bytes.
      const bool carried = carries(report);
      const std::string original = report_trace_text(report.data(), report.size(), carried);
      const std::string result = report_trace_text(converted->data(), converted->size(), carried);
      VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x original [R] was: %s", m_device->pid(), original.c_str());
      VUROV_TRACE(kTag, runtime_log::kVerbose, "0x%x converted [R] to: %s", m_device->pid(), result.c_str());
    }
    report = std::move(*converted);
  }
  publishRead(std::move(report), value, length, "PellarTransport::Read::onRead");
}

}  // namespace vurov
