// Costs of the agent's side of the plug-in host:
//   BM_WebSocketsServerRequired  the walk over 10 devices with 20 plug-in profiles each that
//                                finds no profile needing the server (the longest walk), in
//                                and out of developer mode
//   BM_InstallResultToProfiles   one good installation result for a plug-in whose manifest
//                                lists 4 application versions, up to its 4 profiles stored

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/BuiltInBrowserPlugins.h"
#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

namespace {

constexpr std::uint32_t kKeyboard = 0x6B350;
constexpr const char* kPainter = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";  // listed, not hosted

// A store, the host and its facade in a temporary folder, for one benchmark.
struct Bench {
  Bench() {
    char pattern[] = "/tmp/corvane-plugin-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    std::filesystem::create_directories(folder / "Plugins");
    std::filesystem::create_directories(folder / "SDK");
    std::filesystem::create_directories(folder / "apps");
    agent::setAgentLogSink([](const std::string&, int, const std::string&) {});
    settings = agent_testing::makeDeviceSettingsStore(folder, liveObjects);
  }
  ~Bench() {
    host.reset();
    for (const auto& device : devices) QBDravikDevice::removeDravikDeviceFromGlobalInstances(device.get());
    devices.clear();  // the device objects end before their store
    settings.reset();
    agent::setAgentLogSink({});
    std::filesystem::remove_all(folder);
  }
  void start() {
    manager.Initialize((folder / "Plugins").string(), nullptr, (folder / "SDK").string());
    agent::AgentPluginHost::Context context;
    context.loop = &loop;
    context.manager = &manager;
    context.devices = liveObjects;
    context.folders.plugins = (folder / "Plugins").string();
    context.folders.sdk = (folder / "SDK").string();
    // Never idle: the browser plug-ins only log it.
    context.nativePluginServices.secondsIdle = [] { return 0.0; };
    host = std::make_unique<agent::AgentPluginHost>(std::move(context), *settings, keys, deviceNotifications,
                                                    agent::NativePluginClasses{browserPlugins, injectionPlugins});
  }
  std::string app(const std::string& name) {
    const auto path = folder / "apps" / name;
    std::ofstream(path) << "x";
    return path.string();
  }
  QBDravikDevice::Pointer device(std::uint32_t unit, const plist::Dictionary& profiles) {
    auto extras = agent_testing::gestureTaskWiring();
    extras.liveObjects = liveObjects;
    auto object = QBDravikDevice::initWithPidUnitId(kKeyboard, unit, agent_testing::testWiring(*settings, extras));
    agent_testing::storeDeviceSettings(
        *settings, kKeyboard, unit,
        plist::Dictionary{{"profilesEnabled", true}, {"profiles", plist::Dictionary{{"profileData", profiles}}}});
    QBDravikDevice::addDravikDeviceToGlobalInstances(object);
    devices.push_back(object);
    return object;
  }

  std::filesystem::path folder;
  std::unique_ptr<QBSettingsManager> settings;
  // The live objects of the bench's device objects, which the host serves.
  std::shared_ptr<LiveDeviceObjects> liveObjects = std::make_shared<LiveDeviceObjects>();
  runloop::ManualRunLoop loop;
  PluginManager manager{host_clock::MonotonicMilliseconds, loop};
  RecordingActionInjector keys;
  DeviceNotificationCenter deviceNotifications;
  // The agent's built-in plug-in classes, as the agent hands them to its host.
  const agent::BrowserPluginImplementationFactory browserPlugins{agent::builtInBrowserPlugins()};
  const agent::InjectionPluginImplementationFactory injectionPlugins;
  std::unique_ptr<agent::AgentPluginHost> host;
  std::vector<QBDravikDevice::Pointer> devices;
};

void BM_WebSocketsServerRequired(benchmark::State& state) {
  Bench bench;
  bench.start();
  for (std::uint32_t unit = 1; unit <= 10; ++unit) {
    plist::Dictionary profiles;
    for (int p = 0; p < 20; ++p) {
      char guid[40];
      std::snprintf(guid, sizeof guid, "0b6f2c1a-5d3e-4f70-8a9b-%012x", unit * 100 + p);
      profiles.set(bench.app("app-" + std::to_string(unit) + "-" + std::to_string(p)),
                   plist::Dictionary{{"name", "App"}, {"pluginGUID", guid}, {"whitelisted", true}});
    }
    bench.device(unit, profiles);
  }
  const bool developerMode = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench.host->webSocketsServerRequired(developerMode));
}
BENCHMARK(BM_WebSocketsServerRequired)->Arg(0)->Arg(1);

void BM_InstallResultToProfiles(benchmark::State& state) {
  Bench bench;
  std::string paths;
  for (int version = 2023; version <= 2026; ++version)
    paths += std::string(paths.empty() ? "" : ",") + R"({"path": ")" + bench.app("Painter " + std::to_string(version)) +
             R"("})";
  const auto package = bench.folder / "Plugins" / kPainter / "Manifest";
  std::filesystem::create_directories(package);
  std::ofstream(package / "info.json") << R"({"GUID": ")" << kPainter
                                       << R"(", "info": {"name": "Painter", "api_version": "2.0", "mac_bundle": "org.example.Painter", "mac_paths": [)"
                                       << paths << "]}}";
  std::ofstream(package / "defaults_6b350.json") << R"({"control_ids": []})";
  std::ofstream(package / "tools_6b350.json") << R"({"tools": [], "tasks": []})";
  bench.start();
  auto keyboard = bench.device(1, {});
  const plist::Dictionary result{{"PlugInGuid", kPainter}, {"PlugsetterResult", 0}, {"modelId", kKeyboard}};
  for (auto _ : state) {
    bench.host->pluginInstallerNotification(result);
    state.PauseTiming();
    if (keyboard->profilesList().size() != 4) {
      state.SkipWithError("the result did not create a profile per version");
      break;
    }
    for (const auto& entry : keyboard->profilesList())
      keyboard->removeProfileWithAppPath(entry.asDict()->getString("path"));
    state.ResumeTiming();
  }
  if (keyboard->profilesList().size() != 0) state.SkipWithError("profiles were left behind");
}
BENCHMARK(BM_InstallResultToProfiles);

}  // namespace
