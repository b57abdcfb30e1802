#pragma once
// The agent's plug-in host over the real host facade and simulated devices: the dial
// keyboard (model 0x6B350) connected over the device library, plug-in packages written
// and signed at test time in a folder of the test's own (the root its key is trusted up to),
// applications as files in a folder of the test's, the installer a fake Plugsetter behind
// a fake elevation program, the main loop on a fake clock, the bus an in-process centre,
// the host's keys the agent's kind of injector into a recording sink (or the injector a test
// hands) and the settings window a recorded launch.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <mutex>

#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "CrossPlatform/plugin_manager/tests/TrustedKeyFolder.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/tests/ThumbwheelWiring.h"
#include "generated/CorvTreePaths.h"
#include "testing/plugins/PluginPackageWriter.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/actions/QueuedActionInjector.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/plugins/AgentPluginDeviceHost.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/BuiltInBrowserPlugins.h"
#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"
#include "Mac/Daemon/plugins/FrontWindowTitleSource.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/RecordingSink.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Simulator/DialFeature.h"

namespace plugin_host_testing {

using namespace std::chrono_literals;

inline constexpr const char* kHostedGUID = "b230b36c-c624-40e3-a120-5486fdf4df0e";  // a hosted plug-in
// On the agent's list, installed by the installer, not hosted: the Lightroom module's.
inline constexpr const char* kListedGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
inline constexpr const char* kSdkGUID = "3c1d5e7f-9a2b-4c6d-8e0f-1a3b5c7d9e2f";     // in the SDK folder
inline constexpr const char* kChromeGUID = "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";  // served inside the agent
inline constexpr const char* kLightroomGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
inline constexpr std::uint32_t kKeyboardModel = 0x6B350;
inline constexpr std::uint32_t kKeyboardUnit = 0x0D1E2F31;

class HostAgentServices : public agent_testing::RecordingAgentServices {
 public:
  explicit HostAgentServices(PluginManager& manager) : manager_(manager) {}
  bool isDeveloperMode() override { return manager_.isDeveloperMode(); }

 private:
  PluginManager& manager_;
};

class AgentPluginHostRig : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::withGestureHandlers(tasks_.wiring()));
  }
  AgentPluginHostRig() : FeatureScenarioRig("agent-plugin-host") {}

  void SetUp() override {
    FeatureScenarioRig::SetUp();
    ASSERT_FALSE(trusted_.path().empty()) << "no folder of the test's own";
    root_ = trusted_.path();
    for (const char* folder : {"", "/Plugins", "/SDK", "/keys", "/apps"}) {
      std::filesystem::create_directories(root_ + folder);
      ::chmod((root_ + folder).c_str(), 0755);
    }
    keys_ = std::make_unique<plugin_test::TestKeyPair>(root_ + "/keys");
    std::filesystem::copy_file(keys_->publicKey, root_ + "/Plugins/public.pem");
    ::chmod((root_ + "/Plugins/public.pem").c_str(), 0644);
    ::setenv("FAKE_ELEVATION_ARGS", (root_ + "/elevation-args").c_str(), 1);
    ::unsetenv("FAKE_PLUGSETTER_MODE");

    WritePackage(root_ + "/Plugins", kHostedGUID, "Retoucher", {App("Retoucher")});
    WritePackage(root_ + "/Plugins", kListedGUID, "Painter",
                 {App("Painter 2024"), App("Painter 2025"), root_ + "/apps/Painter 2026"});
    WritePackage(root_ + "/Plugins", kChromeGUID, "Chrome", {InstalledApp("google-chrome")});
    WritePackage(root_ + "/SDK", kSdkGUID, "Sketcher", {App("Sketcher")});

    agent::setAgentLogSink([this](const std::string&, int level, const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back({level, line});
    });
    wheelServices = std::make_shared<agent_testing::TestWheelServices>(*queue_, wheelClock);

    // The device objects ask the host whether it runs in developer mode, as the agent's services do.
    agentServices = std::make_shared<HostAgentServices>(*manager_);
    manager_->impl().SetKeyTrust(trusted_.keyTrust());
    manager_->impl().SetPort(0);  // the system chooses a free port as the server listens
    host = std::make_shared<agent::AgentPluginHost>(Context(), settingsStore(), *hostKeys,
                                                    featureServices->deviceNotifications(), HostClasses());
    host->initPluginManager();
    pluginHost = std::make_shared<agent::AgentPluginDeviceHost>(*manager_, host);
  }

  void TearDown() override {
    if (host) {
      host->stopPluginManagerIfNeeded(true);
      host->uninitPluginManager();
    }
    // The host's plug-in manager stops before the loop and the devices go; the host itself
    // ends with the last device object made with it.
    host.reset();
    pluginHost.reset();
    queue_.reset();
    FeatureScenarioRig::TearDown();
    agent::setAgentLogSink({});
    ::unsetenv("FAKE_ELEVATION_ARGS");
    ::unsetenv("FAKE_PLUGSETTER_MODE");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Tables of the agent's built-in plug-in classes, as the agent makes and hands them.
  agent::NativePluginClasses BuiltInClasses() const { return {builtInBrowsers_, builtInInjections_}; }
  // The tables the rig's host is made with.
  virtual agent::NativePluginClasses HostClasses() { return BuiltInClasses(); }

  agent::AgentPluginHost::Context Context() {
    agent::AgentPluginHost::Context context;
    context.loop = &mainLoop;
    context.notifications = &bus;
    context.manager = manager_.get();
    context.devices = liveObjects;
    context.folders.plugins = root_ + "/Plugins";
    context.folders.sdk = root_ + "/SDK";
    const std::string scripts = CORV_SOURCE_DIR "/Mac/Daemon/plugins/tests/";
    context.installer = {scripts + "fake_elevation.sh", scripts + "fake_plugsetter.sh"};
    context.settingsWindowRunning = [this] { return settingsWindowRuns; };
    context.activateSettingsWindow = [this] { return ++windowActivations, true; };
    context.launchSettingsWindow = [this](const std::vector<std::string>& arguments) {
      windowLaunches.push_back(arguments);
      return true;
    };
    context.nativePluginServices.loop = &mainLoop;
    context.nativePluginServices.titles = titleSource ? titleSource : titles;
    context.nativePluginServices.clipboard = [clipboard = clipboard] { return clipboard; };
    context.nativePluginServices.secondsIdle = [this] { return secondsIdle; };
    context.bundleIdentifierOf = [this](const std::string& path) {
      const auto installed = desktopIds.find(path);
      if (installed != desktopIds.end()) return std::optional<std::string>(installed->second);
      return std::optional<std::string>("org.example." + std::filesystem::path(path).stem().string());
    };
    return context;
  }

  // An application: a file of the test's folder.
  std::string App(const std::string& name) const {
    const std::string path = root_ + "/apps/" + name;
    if (!std::filesystem::exists(path)) std::ofstream(path) << "#!/bin/sh\n";
    return std::filesystem::canonical(path).string();
  }

  // An application installed with a Desktop Entry of that id (as the native plug-ins'
  // applications are known).
  std::string InstalledApp(const std::string& desktopId) {
    const std::string path = App(desktopId);
    desktopIds[path] = desktopId;
    return path;
  }

  // A version-2 package serving the applications, signed when it is in the plug-ins folder.
  // The bundle is what a registering plug-in's application is known by (its executable path
  // where the manifest names no versions).
  void WritePackage(const std::string& folder, const std::string& guid, const std::string& name,
                    const std::vector<std::string>& applications, const std::string& bundle = {}) const {
    const auto package = plugin_test::writePluginPackage(
        folder, {guid, name, bundle.empty() ? "org.example." + name : bundle, applications});
    if (folder == root_ + "/Plugins") plugin_test::SignPackageFolder(*keys_, package.string());
  }

  // Replaces a package's tools file of the dial keyboard with `tools`; signs the package
  // again when `sign` (as an update of it comes), else its old signature stays.
  void RewriteTools(const std::string& folder, const std::string& guid, const std::string& tools, bool sign) const {
    const std::filesystem::path package = std::filesystem::path(folder) / guid;
    std::ofstream(package / "Manifest" / "tools_6b350.json", std::ios::binary | std::ios::trunc) << tools;
    if (sign) plugin_test::SignPackageFolder(*keys_, package.string());
  }

  // The dial keyboard with `profiles` (application path -> profile) and `extra` settings.
  QB4600FeatureImplementation* ConnectKeyboard(const plist::Dictionary& profiles, plist::Dictionary extra = {}) {
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = 0xB350;
    identity.transport = 6;  // with product 0xB350: model id 0x6B350
    identity.unitId = kKeyboardUnit;
    keyboard_.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    keyboard_.device->addFeature(sim::firmwareInfoFeature(keyboard_.firmware));
    keyboard_.device->addFeature(sim::dialFeature(dialState));
    extra.set("profilesEnabled", true);
    extra.set("profiles", plist::Dictionary{{"profileData", profiles}});
    store(kKeyboardModel, kKeyboardUnit, extra);
    auto* dial = connectedImplementation<QB4600FeatureImplementation>(keyboard_, 0xB350);
    if (dial) dial->onConnected(false);
    return dial;
  }
  static plist::Dictionary Profile(const std::string& guid, bool whiteListed) {
    return plist::Dictionary{{"name", "Profile"}, {"pluginGUID", guid}, {"whitelisted", whiteListed}};
  }
  std::optional<plist::Dictionary> StoredProfiles() const {
    const auto settings = settingsStore().accessSettingsByDevicePidUnitId(kKeyboardModel, kKeyboardUnit);
    const plist::Dictionary* profiles = settings ? settings->getDict("profiles") : nullptr;
    const plist::Dictionary* data = profiles ? profiles->getDict("profileData") : nullptr;
    if (!data) return std::nullopt;
    return *data;
  }

  std::size_t Logged(const std::string& text) const {
    std::lock_guard lock(logMutex_);
    std::size_t count = 0;
    for (const auto& [level, line] : log_) count += line == text;
    return count;
  }
  std::size_t LoggedAt(int level, const std::string& start) const {
    std::lock_guard lock(logMutex_);
    std::size_t count = 0;
    for (const auto& [atLevel, line] : log_) count += atLevel == level && line.rfind(start, 0) == 0;
    return count;
  }
  std::vector<ipc::Notification> Posted(const std::string& name) const {
    std::vector<ipc::Notification> found;
    for (const auto& n : bus.posted())
      if (n.name == name) found.push_back(n);
    return found;
  }
  std::vector<std::string> ElevationArguments() const {
    std::ifstream in(root_ + "/elevation-args");
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  }
  Model& keyboard() { return keyboard_; }
  bool ServerListening() const { return pluginLog_.Has("-- WebSockets Server: we succeded listening to the port."); }
  // The port the server listens on, once ServerListening().
  std::uint16_t ListeningPort() const { return manager_->impl().ListeningPort(); }

  plugin_test::LogRecorder pluginLog_;
  std::shared_ptr<PluginManager> manager_ = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, mainLoop);
  ipc::InProcessNotificationCenter bus;
  std::shared_ptr<agent::AgentPluginHost> host;
  // What the browser plug-ins inside the agent see of the desktop.
  std::shared_ptr<agent::FakeFrontWindowTitleSource> titles = std::make_shared<agent::FakeFrontWindowTitleSource>();
  // Set before SetUp(): the source the plug-ins read instead of `titles` (a real display's).
  std::shared_ptr<agent::FrontWindowTitleSource> titleSource;
  std::shared_ptr<clipboard::MemoryClipboard> clipboard = std::make_shared<clipboard::MemoryClipboard>();
  // The user's idle time the plug-ins are handed, read when they ask.
  double secondsIdle = 7.0;
  input::RecordingSink* keys = nullptr;
  // The synthetic input, on the main loop, into the recording sink `keys`.
  std::unique_ptr<input::OutputQueue> queue_ = input::recordingQueue(mainLoop, keys);
  // Where the host and its browser plug-ins post their keys: the agent's kind of injector,
  // onto the output queue above, unless a test hands its own before SetUp().
  QueuedActionInjector queuedKeys{*queue_};
  ActionInjector* hostKeys = &queuedKeys;
  bool settingsWindowRuns = false;
  // The classes of the device objects' tasks: the agent's, and a test's own it registers
  // before it presses.
  QBActionRegistry actionClasses = agent_testing::actionsWithGestures();
  int windowActivations = 0;
  std::map<std::string, std::string> desktopIds;  // executable -> Desktop Entry id
  std::vector<std::vector<std::string>> windowLaunches;
  std::shared_ptr<sim::Guarded<sim::DialState>> dialState = std::make_shared<sim::Guarded<sim::DialState>>();
  plugin_test::TrustedKeyFolder trusted_;
  std::string root_;

 private:
  const agent::BrowserPluginImplementationFactory builtInBrowsers_{agent::builtInBrowserPlugins()};
  const agent::InjectionPluginImplementationFactory builtInInjections_;
  Model keyboard_;
  std::unique_ptr<plugin_test::TestKeyPair> keys_;
  // The device objects' tasks, on the queue above.
  const input::PlainInjectorFactory injectors_{*queue_};
  const agent_testing::RegistryTasks tasks_{injectors_, actionClasses};
  mutable std::mutex logMutex_;
  std::vector<std::pair<int, std::string>> log_;
};

}  // namespace plugin_host_testing
