// Routing one input report of a receiver to the device in its slot, which publishes it to
// two subscribers on the immediate executor: the work of the receiver's read thread per
// report of a paired device.
#include <benchmark/benchmark.h>

#include <atomic>

#include "CrossPlatform/vurov/Source/TavrinDevice.h"
#include "CrossPlatform/vurov/tests/QuietReceiver.h"

namespace {

using namespace vurov;

struct CountingReader : Subscriber<IIHardwareDevice::Read> {
  void onRead(std::vector<Byte>, uint32_t, uint32_t) override { count.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<uint64_t> count{0};
};

void BM_ReceiverReportToSlotWithTwoSubscribers(benchmark::State& state) {
  auto manager = std::make_shared<receiver_testing::QuietManager>();
  auto bus = receiver_testing::quietBus(manager, 6);
  // Device index 3: slot 2, a mouse with its link up.
  bus->onRead({0x10, 0x03, 0x41, 0x04, 0x02, 0x82, 0x40}, 0, 7);
  auto device = bus->internal_paired_devices().at(0);
  auto token = std::make_shared<int>(0);
  CountingReader first, second;
  first.subscribe(device, immediate().weakref(token));
  second.subscribe(device, immediate().weakref(token));
  const std::vector<Byte> report{0x11, 0x03, 0x02, 0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  for (auto _ : state) bus->onRead(report, 0, 20);
  if (first.count.load() != static_cast<uint64_t>(state.iterations()) || second.count.load() != first.count.load())
    state.SkipWithError("a report did not reach both subscribers");
  state.SetItemsProcessed(state.iterations());
  bus->uninitDevice();
}
BENCHMARK(BM_ReceiverReportToSlotWithTwoSubscribers);

}  // namespace
