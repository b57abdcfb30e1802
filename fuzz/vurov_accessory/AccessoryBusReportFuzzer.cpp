// Arbitrary index states, hub reports and hub write events fed to an accessory bus, as the
// hub's delivery would hand them over: reports are routed to the sub-device their byte 1
// names, which republishes them with its own-link index. Nothing may read outside a report,
// and the bus lists exactly the indexes reported present.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/AccessoryBus.h"
#include "CrossPlatform/vurov/Source/AccessoryDevice.h"
#include "CrossPlatform/vurov/tests/QuietReceiver.h"

namespace {

using vurov::Byte;

// A hub that takes every write and answers none.
class QuietHub : public vurov::IDevice {
 public:
  uint32_t pid() override { return 0x4080; }
  uint32_t swid() override { return 1; }
  vurov::FeatureProtocol feature_protocol() override { return vurov::FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<vurov::Feature>) override { return true; }
  bool configured() override { return false; }
  vurov::future<std::vector<Byte>> send(const std::vector<Byte>&, vurov::Cached, const std::vector<uint32_t>&,
                                        vurov::MergeFunction, int, vurov::RequestOptions) override {
    return vurov::make_exceptional_future<std::vector<Byte>>(vurov::VurovExceptionFailure("quiet hub"));
  }
  vurov::future<void> sendCommandNoReply(const std::vector<Byte>&) override { return vurov::make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<Byte>&, std::vector<Byte>&, vurov::Cached,
                              const std::vector<uint32_t>&) override {
    return false;
  }
  std::string path() override { return "quiet:hub"; }
  vurov::future<void> unsequenced_write(std::vector<Byte>, bool) override { return vurov::make_ready_future(); }
};

struct DeviceEvents : vurov::Subscriber<vurov::IIHardwareDevice::Read>, vurov::Subscriber<vurov::IIHardwareDevice::Write> {
  void onRead(std::vector<Byte> report, uint32_t, uint32_t) override {
    // A routed report always carries the device's own-link index.
    if (report.size() >= 2 && report[1] != 0xFF) std::abort();
  }
  void onWrite(std::vector<Byte> report, vurov::ErrorCode, uint32_t) override { check(report); }
  void onTrafficRead(std::vector<Byte> report, vurov::ErrorCode, uint32_t) override { check(report); }
  // Write events pass unchanged: their index names a present device.
  static void check(const std::vector<Byte>& report) {
    if (report.size() < 7 || report[1] == 0x00 || report[1] == 0xFF) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurov;
  auto manager = std::make_shared<receiver_testing::QuietManager>();
  auto hub = std::make_shared<QuietHub>();
  auto bus = AccessoryBus::Create(manager, hub);
  DeviceEvents events;
  std::set<uint32_t> present;
  // A sequence of commands: an operation byte, then its bytes.
  size_t at = 0;
  auto next = [&]() -> Byte { return at < size ? data[at++] : 0; };
  while (at < size) {
    const Byte op = next();
    switch (op % 4) {
      case 0: {  // the state of one index: index, flags (present, connected, identity)
        const Byte index = next();
        const Byte flags = next();
        const bool isPresent = flags & 1;
        bus->set_index_state(index, isPresent, flags & 2, 0x4000 + (flags >> 4), std::string(1 + (flags >> 6), 'k'),
                             (flags & 4) ? 64 : 20);
        // The hub's indexes are 1 to 254; the bus ignores the state of any other.
        if (index == 0 || index == 0xFF) break;
        if (isPresent)
          present.insert(index);
        else
          present.erase(index);
        break;
      }
      default: {  // a hub report (1), write event (2) or traffic read (3), preceded by its length
        const size_t length = std::min<size_t>(next(), size - at);
        std::vector<Byte> report(data + at, data + at + length);
        at += length;
        if (op % 4 == 1) bus->onReport(report, 0, static_cast<uint32_t>(length), IIDevice::ReportType::OtherDevice);
        if (op % 4 == 2) bus->onWriteReport(report, ErrorCode::Success, 0);
        if (op % 4 == 3) bus->onReadReport(report, ErrorCode::Success, 0);
        break;
      }
    }
    if (bus->get_indexed_device_count() != present.size()) std::abort();
    for (const auto& device : bus->devices()) {
      if (!present.count(static_cast<uint32_t>(device->bus_port()))) std::abort();
      events.Subscriber<IIHardwareDevice::Read>::subscribe(device, immediate().weakref(std::weak_ptr<void>(device)));
      events.Subscriber<IIHardwareDevice::Write>::subscribe(device, immediate().weakref(std::weak_ptr<void>(device)));
    }
  }
  return 0;
}
