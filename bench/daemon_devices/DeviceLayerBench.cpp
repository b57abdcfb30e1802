// Costs of the agent's device layer, each beside a floor measured in the same run:
//   ExecutorHop*        a job through the main-thread executor to the main loop's thread and
//                       back (p50 and p99 as counters), beside a bare perform on that loop
//   EffectiveSettings*  effective settings of an application out of ~50 KB of stored
//                       settings with 30 profiles, beside a copy of those settings
//   ProfileSwitch*      a frontmost-application switch up to the end of the setup round of
//                       20 implementations, beside that setup round alone

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/SerialQueue.h"
#include "SimulatedAgent.h"
#include "bench/support/LatencyPercentiles.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

using Clock = std::chrono::steady_clock;

using corv::bench::percentiles;

// ---- executor hop ------------------------------------------------------------------------

void ExecutorHopFloor(benchmark::State& state) {
  runloop::SerialQueue queue("bench-main");
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::promise<void> done;
    queue.loop().perform([&] { done.set_value(); });
    done.get_future().wait();
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  percentiles(state, samples);
}
BENCHMARK(ExecutorHopFloor)->UseRealTime();

void ExecutorHop(benchmark::State& state) {
  runloop::SerialQueue queue("bench-main");
  const pauseable_safe_executor executor(main_thread_executor_impl::create(queue.loop()));
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::promise<void> done;
    executor.run_job(vurov::job([&] { done.set_value(); }, vurov::job::invoker::create(), "bench hop"));
    done.get_future().wait();
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  percentiles(state, samples);
  queue.sync([] {});
}
BENCHMARK(ExecutorHop)->UseRealTime();

// ---- settings ------------------------------------------------------------------------------

// Stored settings of about 50 KB: 40 controls with assignment data, 30 profiles each
// overriding a few controls and values.
plist::Dictionary largeSettings() {
  plist::Dictionary controls;
  for (int c = 0; c < 40; ++c) {
    char id[8];
    std::snprintf(id, sizeof id, "0x%02x", 0x50 + c);
    controls.set(id, plist::Dictionary{{"currentAssignment", 56 + c},
                                       {"assignmentData", plist::Dictionary{{"keys", plist::Array{1, 2, 3, 4}},
                                                                            {"text", std::string(200, 'a' + c % 26)}}}});
  }
  plist::Dictionary profiles;
  for (int p = 0; p < 30; ++p) {
    plist::Dictionary overrides;
    for (int c = 0; c < 5; ++c) {
      char id[8];
      std::snprintf(id, sizeof id, "0x%02x", 0x50 + (p + c) % 40);
      overrides.set(id, plist::Dictionary{{"currentAssignment", 100 + p}});
    }
    profiles.set("/usr/bin/app-" + std::to_string(p),
                 plist::Dictionary{{"name", "App " + std::to_string(p)}, {"bundleId", "app-" + std::to_string(p)},
                                   {"settings", plist::Dictionary{{"controlIDPreferences", overrides}, {"speed", p}}}});
  }
  plist::Dictionary settings{{"controlIDPreferences", controls}, {"speed", 5}, {"profilesEnabled", true}};
  for (int k = 0; k < 100; ++k) settings.set("key" + std::to_string(k), std::string(40, 'k'));
  settings.set("profiles", plist::Dictionary{{"profileData", profiles}});
  return settings;
}

void EffectiveSettingsFloor(benchmark::State& state) {
  const plist::Dictionary stored = largeSettings();
  for (auto _ : state) {
    plist::Dictionary copy = stored;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(EffectiveSettingsFloor);

void EffectiveSettings(benchmark::State& state) {
  const plist::Dictionary stored = largeSettings();
  const agent_testing::TemporarySettingsStore settings;
  auto device = QBDravikDevice::initWithPidUnitId(0x24082, 1, agent_testing::testWiring(*settings));
  for (auto _ : state) {
    auto settings = device->getDeviceSettingsForAppPathForSettingsGroupWithExistingSettings("/usr/bin/app-17", "",
                                                                                          stored);
    benchmark::DoNotOptimize(settings);
  }
}
BENCHMARK(EffectiveSettings);

// ---- profile switch ------------------------------------------------------------------------

// One of 20 implementations that each read a value of the settings in their setup.
template <int Id>
class BenchImplementation : public QBFeatureImplementationProtocol {
 public:
  static constexpr int kFeatureID = Id;
  explicit BenchImplementation(QBDravikDevice&) {}
  static bool isFeatureSupportedForDravikDevice(QBDravikDevice&) { return true; }
  int featureID() const override { return Id; }
  const char* className() const override { return "BenchImplementation"; }
  void onDeviceRemoved() override {}
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary& settings, int) override {
    benchmark::DoNotOptimize(settings.getInteger("speed"));
  }
  void postSetupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override {}
  void onConnected(bool) override {}
  void onDisconnected() override {}
  std::optional<plist::Dictionary> defaultFeatureSettings(const plist::Dictionary*) override { return std::nullopt; }
};

template <int... Ids>
void registerBenchImplementations(QBFeatureImplementationFactory& table, std::integer_sequence<int, Ids...>) {
  (table.registerFeatureImplementationClassForFeature(
       QBFeatureImplementationClass::of<BenchImplementation<0x7000 + Ids>>("BenchImplementation"), 0x7000 + Ids),
   ...);
}

// A library device that answers its product id only.
class BenchDevice : public vurov::IDevice {
 public:
  std::uint32_t pid() override { return 0x4082; }
  std::uint32_t swid() override { return 1; }
  vurov::FeatureProtocol feature_protocol() override { return vurov::FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<vurov::Feature>) override { return false; }
  bool configured() override { return false; }
  vurov::future<std::vector<vurov::Byte>> send(const std::vector<vurov::Byte>&, vurov::Cached,
                                               const std::vector<std::uint32_t>&, vurov::MergeFunction, int,
                                               vurov::RequestOptions) override {
    return vurov::make_exceptional_future<std::vector<vurov::Byte>>(std::make_exception_ptr(std::runtime_error("none")));
  }
  vurov::future<void> sendCommandNoReply(const std::vector<vurov::Byte>&) override { return vurov::make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<vurov::Byte>&, std::vector<vurov::Byte>&, vurov::Cached,
                              const std::vector<std::uint32_t>&) override {
    return false;
  }
};

struct SwitchRig {
  // The classes the device makes its implementations from: the features' built-in ones and
  // the bench's. First in, last out.
  QBFeatureImplementationFactory featureClasses{builtInFeatureClasses()};
  SwitchRig() {
    registerBenchImplementations(featureClasses, std::make_integer_sequence<int, 20>());
    agent_testing::TestObjectExtras extras;
    extras.liveObjects = liveObjects;
    extras.featureClasses = &featureClasses;
    device = QBDravikDevice::initWithDevicePtr(std::make_shared<BenchDevice>(),
                                               agent_testing::testWiring(*store, std::move(extras)));
    // Without firmware information the model id is 0: the settings live under 0, unit 0.
    agent_testing::storeDeviceSettings(*store, 0, 0, largeSettings());
  }
  ~SwitchRig() { device->onDeviceRemoved(); }

  // The live objects the device enters and the store's device classes answer from.
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();
  agent_testing::TemporarySettingsStore store{
      [this](QBSettingsManager::Configuration& config) { agent_testing::withAgentDeviceClasses(config, liveObjects); }};
  QBDravikDevice::Pointer device;
};

void ProfileSwitchFloor(benchmark::State& state) {
  SwitchRig rig;
  const plist::Dictionary global = rig.store->accessGlobalSettings();
  const plist::Dictionary settings = *rig.device->getDeviceSettingsForAppPathForSettingsGroup("/usr/bin/app-3", "");
  for (auto _ : state) rig.device->internalSetupDevicePidDictContext(global, settings, 0, false);
}
BENCHMARK(ProfileSwitchFloor);

void ProfileSwitch(benchmark::State& state) {
  SwitchRig rig;
  int flip = 0;
  for (auto _ : state) {
    const int app = (flip++ % 2) ? 3 : 4;
    rig.device->frontmostApplicationDidChange(plist::Dictionary{{"applicationPath", "/usr/bin/app-" + std::to_string(app)},
                                                                {"bundleIdentifier", "app-" + std::to_string(app)},
                                                                {"processIdentifier", 1000 + app}});
  }
}
BENCHMARK(ProfileSwitch);

}  // namespace
