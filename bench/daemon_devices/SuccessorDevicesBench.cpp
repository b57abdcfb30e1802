// The device objects the agent serves while the successor product takes some devices:
// `devices` of the successor's manager over 16 simulated USB mice (half of a model the
// successor's signed list names), each call filtering the library's list and handing the
// rest to the agent's device manager; beside it, in the same run, the library's list alone
// (the floor), and the ratio of the two as a counter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/campaigns/QBVelmoraCrossSupportedDevicesManager.h"
#include "Mac/Daemon/campaigns/QBVelmoraDeviceManager.h"
#include "Mac/Daemon/campaigns/tests/SuccessorTree.h"
#include "SimulatedAgent.h"
#include "Simulator/DeviceProfiles.h"
#include "Simulator/SimulatedDevice.h"
#include "Simulator/SupportedModels.h"

namespace {

constexpr int kDevices = 16;

void DevicesOf16WithTheSuccessorsHalfLeftOut(benchmark::State& state) {
  bench_devices::SimulatedAgent agent;
  // The models are served as generic devices.
  agent.userDefaults->set("com.corvane.manager.genericDeviceSupport", true);
  SuccessorTree tree(agent.folder / "successor");
  tree.install();
  tree.list(R"(["B034"])");
  auto environment = tree.environment(*agent.facade);
  environment.deviceIoManager = [&agent] { return agent.manager.get(); };
  environment.loop = &agent.mainLoop;
  environment.userDefaults = agent.userDefaults.get();
  QBVelmoraCrossSupportedDevicesManager cross(tree.settings());
  auto velmora = std::make_unique<QBVelmoraDeviceManager>(std::move(environment));
  velmora->setupCrossSupportDeviceManager(&cross);
  agent.manager->setDelegate(velmora.get());

  std::vector<std::unique_ptr<sim::SimulatedDevice>> simulated;
  std::vector<std::string> paths;
  for (int i = 0; i < kDevices; ++i) {
    const std::uint32_t model = i % 2 ? 0xB035 : 0xB034;
    paths.push_back("/sim/successor-bench-" + std::to_string(i));
    simulated.push_back(sim::SimulatedDevice::attach(agent.backend, sim::usbDevice(paths.back(), std::uint16_t(model)),
                                                     agent.simLoop,
                                                     sim::modelDevice(*sim::supportedModel(model)).device));
  }
  const bool arrived = agent.runMainUntil([&] {
    return agent.facade->devices().size() == kDevices && agent.manager->deviceObjects().size() == kDevices / 2;
  });
  if (!arrived) {
    state.SkipWithError(("the simulated mice did not arrive: " + std::to_string(agent.facade->devices().size()) +
                         " listed, " + std::to_string(agent.manager->deviceObjects().size()) + " served")
                            .c_str());
  }

  double devicesSeconds = 0, floorSeconds = 0;
  std::size_t served = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto objects = velmora->devices();
    const auto done = std::chrono::steady_clock::now();
    state.PauseTiming();
    devicesSeconds += std::chrono::duration<double>(done - start).count();
    served = objects.size();
    const auto floorStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(agent.facade->devices());
    floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
    state.ResumeTiming();
  }
  if (arrived && served != kDevices / 2) state.SkipWithError("the successor's mice were served");
  if (floorSeconds > 0) state.counters["library_lists"] = devicesSeconds / floorSeconds;
  state.counters["objects"] = static_cast<double>(served);

  // Every mouse leaves while the agent's layer is whole; the successor's manager goes first.
  for (const auto& path : paths) agent.backend.detach(path);
  agent.runMainUntil([&] { return agent.facade->devices().empty() && agent.manager->deviceObjects().empty(); });
  agent.manager->setDelegate(nullptr);
  velmora.reset();
  simulated.clear();
}
BENCHMARK(DevicesOf16WithTheSuccessorsHalfLeftOut)->Unit(benchmark::kMicrosecond);

}  // namespace
