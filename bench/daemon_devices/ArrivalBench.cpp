// A device plugged with every answer 8 ms late: the time from its plug to the end of the
// first setup round of its device object, through the library and the agent's device
// manager; beside it, in the same run, one request's round trip to the same device (the
// floor), and the ratio of the two as a counter.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "SetupCounter.h"
#include "SimulatedAgent.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/FnInversionFeatures.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/WirelessStatusFeature.h"

namespace {

using bench_devices::SimulatedAgent;
using bench_devices::countSetups;
using bench_devices::gSetups;

// A device with the firmware information and wireless status features only.
std::shared_ptr<sim::VextorDevice> plainDevice() {
  auto model = std::make_shared<sim::VextorDevice>();
  model->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(sim::typicalFirmware())));
  model->addFeature(sim::wirelessStatusFeature());
  return model;
}

void ArrivalToFirstSetupAt8ms(benchmark::State& state) {
  SimulatedAgent agent;
  countSetups(agent);
  auto model = plainDevice();
  double arrivalSeconds = 0, floorSeconds = 0;
  int n = 0;
  for (auto _ : state) {
    const int before = gSetups;
    const auto start = std::chrono::steady_clock::now();
    const std::string path = "/sim/bench-" + std::to_string(n++);
    auto simulated = sim::SimulatedDevice::attach(agent.backend, sim::usbDevice(path, 0x4082), agent.simLoop, model);
    simulated->setLatency(std::chrono::milliseconds(8));
    if (!agent.runMainUntil([&] { return gSetups > before; })) state.SkipWithError("no setup round");
    const auto arrived = std::chrono::steady_clock::now();
    state.PauseTiming();
    arrivalSeconds += std::chrono::duration<double>(arrived - start).count();
    // The floor: one request (root feature, GetFeature of 0x0003) to the same device.
    if (!agent.manager->deviceObjects().empty()) {
      auto device = agent.manager->deviceObjects().front()->internalDevicePtr();
      std::vector<vurov::Byte> response;
      const auto asked = std::chrono::steady_clock::now();
      device->sendSynchronousCommand({0x10, 0xFF, 0x00, 0x01, 0x00, 0x03, 0x00}, response, vurov::Cached::No, {});
      floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    }
    agent.backend.detach(path);
    agent.runMainUntil([&] { return agent.manager->deviceObjects().empty(); });
    simulated.reset();
    state.ResumeTiming();
  }
  if (floorSeconds > 0) state.counters["round_trips"] = arrivalSeconds / floorSeconds;
}
BENCHMARK(ArrivalToFirstSetupAt8ms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A keyboard whose settings did not change since its last setup round: the round asks the
// device nothing (checked by the simulated device's received reports). Beside it, in the
// same run, the comparison of the same settings with a copy (the floor: what any round
// must at least do), and the ratio as a counter.
void UnchangedKeyboardSetupRound(benchmark::State& state) {
  SimulatedAgent agent;
  countSetups(agent);
  auto model = plainDevice();
  model->addFeature(sim::fnInversionHostsFeature(std::make_shared<sim::Guarded<sim::FnInversionState>>()));
  auto simulated = sim::SimulatedDevice::attach(agent.backend, sim::usbDevice("/sim/keyboard", 0x4082), agent.simLoop,
                                                model);
  if (!agent.runMainUntil([&] { return gSetups > 0 && !agent.manager->deviceObjects().empty(); })) {
    state.SkipWithError("the keyboard did not arrive");
    return;
  }
  std::shared_ptr<QBDravikDevice> keyboard = agent.liveObjects->all().front();
  if (!keyboard->getFeatureImplementationForFeatureID(0x40A3)) {
    state.SkipWithError("the keyboard has no Fn inversion implementation");
    return;
  }
  const plist::Dictionary global = agent.store->accessGlobalSettings();
  const plist::Dictionary settings = keyboard->currentDeviceSettings().value_or(plist::Dictionary{});
  keyboard->setupDevicePidDictContext(global, settings, 0);  // whatever the first rounds left to write
  // Until the device has been quiet for a while: the writes of the first rounds are done.
  std::size_t received = simulated->received().size();
  for (int quiet = 0; quiet < 5;) {
    agent.mainLoop.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::size_t now = simulated->received().size();
    quiet = now == received ? quiet + 1 : 0;
    received = now;
  }
  double roundSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    keyboard->setupDevicePidDictContext(global, settings, 0);
    roundSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (simulated->received().size() != received) state.SkipWithError("an unchanged round sent a request");
  const plist::Dictionary copy = settings;
  double floorSeconds = 0;
  for (std::int64_t i = 0; i < state.iterations(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const bool same = plist::Value(settings).isEqual(plist::Value(copy));
    benchmark::DoNotOptimize(same);
    floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (floorSeconds > 0) state.counters["ratio_to_settings_compare"] = roundSeconds / floorSeconds;
  state.counters["requests_sent"] = static_cast<double>(simulated->received().size() - received);
  keyboard.reset();
  agent.backend.detach("/sim/keyboard");
  agent.runMainUntil([&] { return agent.manager->deviceObjects().empty(); });
}
BENCHMARK(UnchangedKeyboardSetupRound)->Unit(benchmark::kMicrosecond);

}  // namespace
