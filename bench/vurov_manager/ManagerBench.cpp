// The device manager's own cost, over busses and devices that answer at once: the device
// list of a connected manager, and a receiver with six paired devices from its plug to
// the arrival of its last device.

#include <benchmark/benchmark.h>

#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"

namespace vurov::manager_testing {
namespace {

void BM_DeviceList(benchmark::State& state) {
  TestWorld world;
  const int count = static_cast<int>(state.range(0));
  world.fillHidBus = [count](TestBus& bus, int) {
    for (int i = 0; i < count; ++i) bus.add("/usb/" + std::to_string(i), 0x4000 + i, BusType::Unknown);
  };
  auto manager = std::make_shared<DeviceManager>(world.services());
  if (manager->devices().size() != static_cast<size_t>(count)) state.SkipWithError("devices missing");
  for (auto _ : state) benchmark::DoNotOptimize(manager->devices());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeviceList)->Arg(1)->Arg(8)->Arg(32);

void BM_ReceiverPlugToLastArrival(benchmark::State& state) {
  TestWorld world;
  world.fillReceiver = [](TestReceiverBus& receiver) {
    for (int slot = 1; slot <= 6; ++slot)
      receiver.add(receiver.TestDevice::path() + "/" + std::to_string(slot), 0x4010 + slot, BusType::Tavrin);
  };
  auto manager = std::make_shared<DeviceManager>(world.services());
  manager->config_set(ConfigItem::Tavrin, true);
  manager->devices();
  auto hid = world.latestHidBus();
  ManagerEvents events(world.journal);
  events.subscribeArrivals(manager);
  int plug = 0;
  for (auto _ : state) {
    const std::string path = "/usb/rcv" + std::to_string(plug++);
    auto receiver = hid->add(path, 0xC52B, BusType::USB);
    hid->plug(receiver);
    if (!world.journal->waitFor("arrival " + path + "/6")) state.SkipWithError("no arrival");
    state.PauseTiming();
    hid->unplug(receiver);
    hid->remove(receiver);
    world.journal->waitFor("removal " + path);
    world.journal->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReceiverPlugToLastArrival)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vurov::manager_testing
