// Arbitrary input reports fed to a receiver bus with N slots, as the receiver's read
// thread would deliver them: notifications change the slots and publish events, other
// reports are routed to the slot devices, which republish them to a subscriber. Nothing
// may read outside a report, and slot changes stay within the N slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "CrossPlatform/vurov/tests/QuietReceiver.h"

namespace {

struct SlotReads : vurov::Subscriber<vurov::IIHardwareDevice::Read> {
  void onRead(std::vector<vurov::Byte> report, uint32_t, uint32_t) override {
    // A routed report always carries the device's own-link index.
    if (report.size() >= 2 && report[1] != 0xFF) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurov;
  if (size < 1) return 0;
  const int32_t slots = 1 + data[0] % 7;
  auto manager = std::make_shared<receiver_testing::QuietManager>();
  auto bus = receiver_testing::quietBus(manager, slots);
  SlotReads reads;
  // The rest is a sequence of reports, each preceded by its length.
  size_t at = 1;
  while (at < size) {
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    std::vector<Byte> report(data + at + 1, data + at + 1 + length);
    at += 1 + length;
    bus->onRead(report, 0, static_cast<uint32_t>(report.size()));
    for (const auto& device : bus->internal_paired_devices()) {
      if (device->index() < 0 || device->index() >= slots) std::abort();
      reads.subscribe(device, immediate().weakref(std::weak_ptr<void>(device)));
    }
  }
  bus->uninitDevice();
  return 0;
}
