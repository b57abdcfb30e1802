// A receiver with six paired devices behind the HID bus on the simulated back end, every
// answer of the receiver 8 ms late: the time from its plug to the arrival of its last
// device, through the facade as the agent configures it.

#include <benchmark/benchmark.h>

#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/DeviceManager.h"
#include "CrossPlatform/vurov/Source/MacOS/MacOSBus.h"
#include "CrossPlatform/vurov/tests/ManagerTestDoubles.h"
#include "Platform/bluetooth/FakePairedDevices.h"
#include "Platform/hid/SimulatedBackend.h"
#include "Platform/power/FakeSystemPower.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverLink.h"

namespace vurov::manager_testing {
namespace {

void BM_ReceiverWithSixDevicesAt8msToLastArrival(benchmark::State& state) {
  hid::SimulatedBackend backend;
  runloop::AsioRunLoop simLoop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread simThread([&] { simLoop.run(); });
  auto power = std::make_shared<power::FakeSystemPower>();
  auto paired = std::make_shared<bluetooth::FakePairedDevices>();
  auto journal = std::make_shared<Journal>();
  {
    CVurov facade([&]() -> std::shared_ptr<IDeviceManager> {
      DeviceManagerServices services = DeviceManagerServices::defaults(backend);
      services.createHidBus = [&](std::shared_ptr<IDeviceManager> manager) -> std::shared_ptr<IHardwareBus> {
        MacOSBus::Services system;
        system.power = power;
        system.paired = paired;
        return MacOSBus::create(std::move(manager), backend, system);
      };
      return std::make_shared<DeviceManager>(std::move(services));
    });
    for (ConfigItem item : {ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble, ConfigItem::Usb})
      facade.config_set(item, true);
    ManagerEvents events(journal, true);
    events.subscribeArrivals(facade);
    facade.devices();

    auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
    for (unsigned slot = 0; slot < 6; ++slot) {
      sim::SimulatedReceiver::PairedDevice device;
      device.productId = static_cast<uint16_t>(0x4080 + slot);
      device.name = "Paired";
      device.device = std::make_shared<sim::VextorDevice>();
      receiver->pair(slot, device);
    }
    for (auto _ : state) {
      journal->clear();
      auto link = sim::SimulatedReceiverLink::attach(backend, sim::receiverInfo("sim:receiver", 0xC52B), simLoop, receiver);
      link->setLatency(std::chrono::milliseconds(8));
      if (!journal->waitFor("arrival 0x4085")) state.SkipWithError("the last device did not arrive");
      state.PauseTiming();
      backend.detach("sim:receiver");
      journal->waitFor("removal 0xc52b");
      link.reset();
      state.ResumeTiming();
    }
    std::weak_ptr<IDeviceManager> manager = facade.get_existing_impl();
    facade.shutdown();
    while (!manager.expired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  simLoop.stop();
  simThread.join();
}
BENCHMARK(BM_ReceiverWithSixDevicesAt8msToLastArrival)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vurov::manager_testing
