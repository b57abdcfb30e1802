// An application-settings write as the agent serves it, beside a plain copy of the same
// keys in the same run:
//   ApplicationWriteFloor/N  a copy of the N keys the application writes
//   ApplicationWrite/N       the device object's write of those N keys for an application
//                            that has a profile, over N stored device keys, as the calling
//                            thread (the agent's main loop) pays for it: the effective
//                            settings, the profile's difference, the store's merge and the
//                            settings read again; the file is serialised and written on the
//                            store's writing queue meanwhile
//   ApplicationWriteAllLocked/N  the same write locking every key it writes (locked keys
//                            are shared by all applications and kept out of the profile)
//   DeviceLevelWrite/N       the same write for no application (the device level), for
//                            comparison: what the store's merge and file cost alone
// Each write changes every key (two sets of values take turns). When every step is linear
// in the keys, the ratio of a write to its floor stays the same from 10k to 200k keys.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/tests/DeviceSettingsStore.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

constexpr std::uint32_t kModel = 0x24082;
constexpr std::uint32_t kUnit = 0x11;
const std::string kApplication = "/usr/bin/corvane-bench-app";

std::string keyNumber(std::size_t i) { return "setting" + std::to_string(i); }

// `count` keys with values from `first` on.
plist::Dictionary numberedKeys(std::size_t count, std::int64_t first) {
  plist::Dictionary d;
  for (std::size_t i = 0; i < count; ++i) d.set(keyNumber(i), first + static_cast<std::int64_t>(i));
  return d;
}

// Two writes of `count` keys, each changing every key the other set.
std::array<plist::Dictionary, 2> twoWrites(std::size_t count) { return {numberedKeys(count, 1), numberedKeys(count, 2)}; }

// A device object over a store of its own holding `count` device keys, profiles on and a
// profile for kApplication.
struct StoredDevice {
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();
  agent_testing::TemporarySettingsStore store{
      [this](QBSettingsManager::Configuration& config) { agent_testing::withAgentDeviceClasses(config, liveObjects); }};
  runloop::ManualRunLoop mainLoop;
  QBDravikDevice::Pointer device;

  explicit StoredDevice(std::size_t count) {
    // As in the agent at its usual level: the library's detail lines (level 2 and up) are
    // not written.
    corv::setTraceSink([](std::string_view, int, std::string_view) {}, [](int level) { return level < 2; });
    runloop::RunLoop::setMain(&mainLoop);
    plist::Dictionary settings = numberedKeys(count, 0);
    settings.set("profilesEnabled", true);
    settings.set("profiles",
                 plist::Dictionary{{"profileData", plist::Dictionary{{kApplication, plist::Dictionary{
                                                                                        {"name", "Bench"},
                                                                                        {"settings", plist::Dictionary()}}}}}});
    agent_testing::storeDeviceSettings(*store, kModel, kUnit, settings);
    device = QBDravikDevice::initWithPidUnitId(kModel, kUnit, agent_testing::testWiring(*store));
  }
  ~StoredDevice() {
    device.reset();
    mainLoop.runUntilIdle();
    runloop::RunLoop::setMain(nullptr);
    corv::setTraceSink({});
  }
};

void ApplicationWriteFloor(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto writes = twoWrites(n);
  std::size_t turn = 0;
  for (auto _ : state) {
    plist::Dictionary copy = writes[turn++ % 2];
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(ApplicationWriteFloor)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Writes `writes` in turns for `path` (empty: the device level), over `n` stored keys.
void writeInTurns(benchmark::State& state, std::size_t n, const std::array<plist::Dictionary, 2>& writes,
                  const std::string& path) {
  StoredDevice stored(n);
  std::size_t turn = 0;
  for (auto _ : state) stored.device->updateDeviceSettingsForAppPathForSettingsGroup(writes[turn++ % 2], path, "");
  const auto written = stored.device->getDeviceSettingsForAppPathForSettingsGroup(path, "");
  if (!written || written->getInteger(keyNumber(0)) != writes[(turn + 1) % 2].getInteger(keyNumber(0)))
    state.SkipWithError("the settings were not written");
}

void ApplicationWrite(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  writeInTurns(state, n, twoWrites(n), kApplication);
}
BENCHMARK(ApplicationWrite)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void ApplicationWriteAllLocked(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto writes = twoWrites(n);
  plist::Dictionary locked;
  for (std::size_t i = 0; i < n; ++i) locked.set(keyNumber(i), true);
  for (auto& write : writes) write.set("lockedSettings", locked);
  writeInTurns(state, n, writes, kApplication);
}
BENCHMARK(ApplicationWriteAllLocked)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void DeviceLevelWrite(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  writeInTurns(state, n, twoWrites(n), "");
}
BENCHMARK(DeviceLevelWrite)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
