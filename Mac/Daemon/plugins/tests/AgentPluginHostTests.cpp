// The agent's plug-in host over the real host facade and the simulated dial keyboard: when
// the server runs, how registrations are approved, the dial's tasks, brush keys, tool
// options, plug-in flags, the plug-ins inside the agent and the profiles that go when
// developer mode is switched off.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/plugins/ChromePluginImplementation.h"
#include "Mac/Daemon/plugins/FirefoxPluginImplementation.h"
#include "Mac/Daemon/plugins/PluginHostTables.h"
#include "Mac/Daemon/plugins/PluginManagerEventHandlerProxy.h"
#include "Mac/Daemon/plugins/SafariPluginImplementation.h"
#include "Mac/Daemon/devices/QBDeviceFactory.h"
#include "Mac/Daemon/plugins/tests/AgentPluginHostRig.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace {

using namespace plugin_host_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VantorEvent = PluginManager::EventHandler::VantorEvent;
using GestureState = PluginManager::EventHandler::VantorGestureState;

std::vector<std::string>& taskCalls() {
  static std::vector<std::string> calls;
  return calls;
}

constexpr std::int32_t kStatefulTask = 9401;
constexpr std::int32_t kStatelessTask = 9402;

class RecordedStatefulTask : public QBActionBase {
 public:
  static std::string_view className() { return "RecordedStatefulTask"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }
  static bool allowMultipleStatefulHandler() { return false; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                     std::int32_t controlId) override {
    if (pressed) ctrlID_ = controlId;
    taskCalls().push_back(std::string(pressed ? "press " : "release ") + data.describe());
  }
};
class RecordedStatelessTask : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "RecordedStatelessTask"; }
  static void executeActionWithData(const AssignmentData& data, QBDravikDevice*, std::int32_t) {
    taskCalls().push_back("run " + data.describe());
  }
};

class AgentPluginHostTest : public AgentPluginHostRig {
 protected:
  void SetUp() override {
    AgentPluginHostRig::SetUp();
    actionClasses.registerActionClassForTask(actionClass<RecordedStatefulTask>(), kStatefulTask);
    actionClasses.registerActionClassForTask(actionClass<RecordedStatelessTask>(), kStatelessTask);
    taskCalls().clear();
  }
  agent::PluginManagerEventHandlerProxy proxy() { return agent::PluginManagerEventHandlerProxy(host.get()); }
};

// ---- the server's life ------------------------------------------------------------

TEST_F(AgentPluginHostTest, AHostedProfileKeepsTheServerRunningUntilItIsRemoved) {
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
  host->startPluginManagerIfNeeded();
  ASSERT_TRUE(host->pluginManagerInitialized());
  ASSERT_TRUE(runMainUntil([&] { return ServerListening(); }));
  EXPECT_TRUE(host->folderMonitorRunning());

  host->startPluginManagerIfNeeded();
  EXPECT_EQ(Logged("Plugin Manager already started!"), 1u);
  EXPECT_EQ(pluginLog_.Count("-- WebSockets Server: we succeded listening to the port."), 1u);
  host->stopPluginManagerIfNeeded(false);
  EXPECT_TRUE(host->pluginManagerInitialized());
  EXPECT_EQ(Logged("-- We still need the web sockets server."), 1u);

  // Removing the profile posts the removal, and the host finds nothing needs it any more.
  ASSERT_TRUE(connected->removeProfileWithAppPath(App("Retoucher")));
  EXPECT_FALSE(host->pluginManagerInitialized());
  EXPECT_FALSE(host->folderMonitorRunning());
  EXPECT_TRUE(manager_->impl().ServerEnded().Wait(plugin_test::kGuard));
}

TEST_F(AgentPluginHostTest, AKeyboardArrivingAfterTheLaunchCheckStartsTheServerUnlessItWasStoppedOnPurpose) {
  host->startPluginManagerIfNeeded();  // the launch's check, before the devices there are read
  ASSERT_FALSE(host->pluginManagerInitialized());
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
  connected->onConnected(true);  // its object tells of its arrival
  EXPECT_TRUE(host->pluginManagerInitialized()) << "the keyboard's hosted profile needs it";
  ASSERT_TRUE(runMainUntil([&] { return ServerListening(); }));

  // The session went inactive: the keyboard coming again does not start it.
  host->stopPluginManagerIfNeeded(true);
  connected->onDisconnected();
  connected->onConnected(true);
  EXPECT_FALSE(host->pluginManagerInitialized());
  host->startPluginManagerIfNeeded();  // the session is active again
  EXPECT_TRUE(host->pluginManagerInitialized());
}

TEST_F(AgentPluginHostTest, AForcedStopStopsTheServerThatIsStillNeeded) {
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
  host->startPluginManagerIfNeeded();
  ASSERT_TRUE(host->pluginManagerInitialized());
  host->stopPluginManagerIfNeeded(true);
  EXPECT_FALSE(host->pluginManagerInitialized());
  host->stopPluginManagerIfNeeded(true);
  EXPECT_EQ(Logged("Plugin Manager already stopped!"), 1u);
}

TEST_F(AgentPluginHostTest, AnSdkPluginsProfileNeedsTheServerOnlyInDeveloperMode) {
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Sketcher"), Profile(kSdkGUID, true)},
                                                {App("Painter 2024"), Profile(kListedGUID, true)}}));
  EXPECT_FALSE(host->webSocketsServerRequired(false));
  host->startPluginManagerIfNeededDeveloperMode(false);
  EXPECT_FALSE(host->pluginManagerInitialized());
  EXPECT_EQ(Logged("-- No device was found to require the port to be open."), 2u);

  manager_->EnableDeveloperMode(true);
  EXPECT_TRUE(host->webSocketsServerRequired(true));
  EXPECT_EQ(Logged("         -- This is an SDK plugin. It requires the port to be open."), 1u);
  host->startPluginManagerIfNeededDeveloperMode(true);
  EXPECT_TRUE(host->pluginManagerInitialized());
}

TEST_F(AgentPluginHostTest, AHostedPluginWhoseSignatureFailsNeedsNoServerOutsideDeveloperMode) {
  // Its package is changed after signing: the host does not white-list it.
  std::ofstream(root_ + "/Plugins/" + kHostedGUID + "/Manifest/tools_6b350.json") << R"({"tools": []})";
  manager_->RemovePlugin(GUID::FromString(kHostedGUID));
  manager_->ScanAndAddPlugin(GUID::FromString(kHostedGUID), root_ + "/Plugins");
  ASSERT_FALSE(manager_->isWhiteListedPluginGUID(GUID::FromString(kHostedGUID)));
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
  EXPECT_FALSE(host->webSocketsServerRequired(false));
  EXPECT_EQ(Logged("         -- This profile is NOT whitelisted!"), 1u);
  EXPECT_TRUE(host->webSocketsServerRequired(true));
}

TEST_F(AgentPluginHostTest, TheDialKeyboardsConnectionsReachTheHostWhileTheServerRuns) {
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Retoucher"), Profile(kHostedGUID, true)}}));
  auto post = [this](const char* name, std::uint32_t model) {
    featureServices->deviceNotifications().post(name, nullptr, plist::Dictionary{{"device_id", model}});
  };
  post(kDeviceConnectedNotification, kKeyboardModel);
  EXPECT_FALSE(pluginLog_.Has("Model 0x0006b350 Connected"));
  host->startPluginManagerIfNeeded();
  post(kDeviceConnectedNotification, 0x24082);
  post(kDeviceConnectedNotification, kKeyboardModel);
  post(kDeviceDisconnectedNotification, kKeyboardModel);
  EXPECT_EQ(pluginLog_.CountStartingWith("Model 0x"), 2u);
  EXPECT_TRUE(pluginLog_.Has("Model 0x0006b350 Connected"));
  EXPECT_TRUE(pluginLog_.Has("Model 0x0006b350 Disconnected"));
  host->stopPluginManagerIfNeeded(true);
  post(kDeviceConnectedNotification, kKeyboardModel);
  EXPECT_EQ(pluginLog_.CountStartingWith("Model 0x"), 2u);
}

// ---- registration approval ---------------------------------------------------------

TEST_F(AgentPluginHostTest, ARegistrationForAProfileWithoutPluginIsEnabledAndUpgradesTheProfile) {
  const std::string painter = App("Painter 2024");
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{painter, plist::Dictionary{{"name", "Painter"}}}}));
  bool enable = false;
  proxy().PluginRegistered(painter, 4242, GUID::FromString(kListedGUID), enable);
  EXPECT_TRUE(enable);
  const auto profiles = StoredProfiles();
  ASSERT_TRUE(profiles);
  const plist::Dictionary* upgraded = profiles->getDict(painter);
  ASSERT_TRUE(upgraded);
  EXPECT_EQ(upgraded->getString("pluginGUID"), kListedGUID);
  EXPECT_TRUE(upgraded->getBool("whitelisted"));
  // The manifest's other version that exists got its profile too.
  EXPECT_TRUE(profiles->getDict(App("Painter 2025")));
}

TEST_F(AgentPluginHostTest, ARegistrationIsDisabledForAProfileOfAnotherPluginOrWithoutProfile) {
  const std::string painter = App("Painter 2024");
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{painter, Profile(kSdkGUID, true)}}));
  bool enable = true;
  proxy().PluginRegistered(painter, 4242, GUID::FromString(kListedGUID), enable);
  EXPECT_FALSE(enable);
  EXPECT_EQ(LoggedAt(2, "-- Mismatch for active GUID supporting the profile of"), 1u);
  EXPECT_EQ(StoredProfiles()->getDict(painter)->getString("pluginGUID"), kSdkGUID);

  enable = true;
  proxy().PluginRegistered(App("Retoucher"), 4242, GUID::FromString(kHostedGUID), enable);
  EXPECT_FALSE(enable);
  enable = true;
  proxy().PluginRegistered(painter, 4242, GUID::FromString(kSdkGUID), enable);
  EXPECT_TRUE(enable);
}

TEST_F(AgentPluginHostTest, ARegistrationWithoutADeviceWithPluginSupportIsDisabled) {
  bool enable = true;
  proxy().PluginRegistered(App("Painter 2024"), 4242, GUID::FromString(kListedGUID), enable);
  EXPECT_FALSE(enable);
  EXPECT_EQ(LoggedAt(1, "-- No paired dravik device with plugin support found."), 1u);
}

TEST_F(AgentPluginHostTest, RegistrationsAreApprovedByTheProfilesOfTheStoreTheHostIsHanded) {
  // The process's store has the painter's profile without a plug-in (it would be enabled);
  // the store handed to the host has it for another plug-in (disabled).
  const std::string painter = App("Painter 2024");
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{painter, plist::Dictionary{{"name", "Painter"}}}}));
  agent_testing::TemporarySettingsStore handed([this](QBSettingsManager::Configuration& config) {
    config.deviceFactory = std::make_shared<QBDeviceFactory>(liveObjects);
  });
  handed->accessSettingsByDevicePidUnitId(kKeyboardModel, kKeyboardUnit);
  handed->updateSettingsByDevicePidUnitIdPreferences(
      kKeyboardModel, kKeyboardUnit,
      plist::Dictionary{{"profilesEnabled", true},
                        {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{painter, Profile(kSdkGUID, true)}}}}}});
  host->stopPluginManagerIfNeeded(true);
  host->uninitPluginManager();
  host = std::make_shared<agent::AgentPluginHost>(Context(), *handed, *hostKeys, featureServices->deviceNotifications(),
                                                  BuiltInClasses());
  host->initPluginManager();

  bool enable = true;
  proxy().PluginRegistered(painter, 4242, GUID::FromString(kListedGUID), enable);
  EXPECT_FALSE(enable);
  EXPECT_EQ(LoggedAt(2, "-- Mismatch for active GUID supporting the profile of"), 1u);
  // The process's profile was not upgraded.
  EXPECT_FALSE(StoredProfiles()->getDict(painter)->contains("pluginGUID"));

  // The host ends before the store it was handed.
  host->stopPluginManagerIfNeeded(true);
  host->uninitPluginManager();
  host.reset();
}

// The browser plug-ins inside the agent read the user's idle time from the context: a
// host is not made without it, nor the system's services of the plug-ins.
TEST_F(AgentPluginHostTest, AHostIsNotMadeWithoutTheIdleTime) {
  agent::AgentPluginHost::Context context = Context();
  context.nativePluginServices.secondsIdle = nullptr;
  EXPECT_THROW(agent::AgentPluginHost(std::move(context), settingsStore(), *hostKeys,
                                      featureServices->deviceNotifications(), BuiltInClasses()),
               std::invalid_argument);
  // Nor one whose plug-in services are not set at all.
  agent::AgentPluginHost::Context bare = Context();
  bare.nativePluginServices = {};
  EXPECT_THROW(agent::AgentPluginHost(std::move(bare), settingsStore(), *hostKeys,
                                      featureServices->deviceNotifications(), BuiltInClasses()),
               std::invalid_argument);
  EXPECT_THROW(agent::BrowserPluginServices::system(mainLoop, nullptr, nullptr), std::invalid_argument);
}

// ---- the dial ----------------------------------------------------------------------

TEST_F(AgentPluginHostTest, ADialPressOfTaskZeroRunsNothingAndAStatefulTaskIsReleasedAfter100ms) {
  char key[16];
  std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(kStatefulTask));
  plist::Dictionary dial{
      {"events", plist::Dictionary{{"press", plist::Dictionary{{"assignmentData",
                                                                 plist::Dictionary{{key, plist::Dictionary{
                                                                                             {"step", 3}}}}}}}}}};
  ASSERT_TRUE(ConnectKeyboard({}, plist::Dictionary{{"0x4600", dial}}));
  auto handler = proxy();
  handler.ExecuteTask(kKeyboardModel, kKeyboardUnit, 0, VantorEvent::Press, GestureState::SinglePress, 0, 0, false);
  EXPECT_EQ(Logged("Ignoring execution request for task 0"), 1u);
  EXPECT_THAT(taskCalls(), IsEmpty());

  handler.ExecuteTask(kKeyboardModel, kKeyboardUnit, kStatefulTask, VantorEvent::Press, GestureState::SinglePress, 0,
                      0, false);
  ASSERT_EQ(taskCalls().size(), 1u);
  EXPECT_EQ(taskCalls()[0].rfind("press ", 0), 0u);
  EXPECT_NE(taskCalls()[0].find("step"), std::string::npos) << taskCalls()[0];
  mainLoop.advance(99ms);
  EXPECT_EQ(taskCalls().size(), 1u);
  mainLoop.advance(1ms);
  ASSERT_EQ(taskCalls().size(), 2u);
  EXPECT_EQ(taskCalls()[1].rfind("release", 0), 0u);

  handler.ExecuteTask(kKeyboardModel, kKeyboardUnit, kStatelessTask, VantorEvent::Press, GestureState::SinglePress, 0,
                      0, false);
  mainLoop.advance(1s);
  EXPECT_EQ(taskCalls().size(), 3u);  // no release for a stateless task
}

TEST_F(AgentPluginHostTest, DialCallbacksForADeviceThatIsNotThereDoNothing) {
  auto handler = proxy();
  EXPECT_EQ(handler.TaskIdForEventAndApplication(0x6B351, 7, VantorEvent::Rotate, App("Retoucher")), "");
  handler.ExecuteTask(0x6B351, 7, kStatefulTask, VantorEvent::Press, GestureState::SinglePress, 0, 0, false);
  EXPECT_THAT(taskCalls(), IsEmpty());
  EXPECT_EQ(LoggedAt(0, "Could not find QBDravikDevice object for modelId: 0x0006b351 unitId: 0x00000007"), 2u);
  handler.SetRatchetMode(true);
  EXPECT_EQ(LoggedAt(1, "-- No paired dravik device with 0x4600 support found."), 1u);
}

TEST_F(AgentPluginHostTest, TheRatchetModeReachesTheDial) {
  ASSERT_TRUE(ConnectKeyboard({}));
  const int before = dialState->get().modeWrites;
  proxy().SetRatchetMode(false);
  ASSERT_TRUE(runMainUntil([&] { return dialState->get().modeWrites > before; }));
  EXPECT_EQ(dialState->get().mode[1], 1);  // free wheel
}

// ---- brush keys --------------------------------------------------------------------

TEST_F(AgentPluginHostTest, BrushSizeTasksAndTheBrushUpdateTapTheirKeys) {
  auto handler = proxy();
  handler.ExecuteTask(GUID::FromString(kHostedGUID), "brushsize_down");
  handler.ExecuteTask(GUID::FromString(kHostedGUID), "brushsize_up");
  handler.ExecuteTask(GUID::FromString(kHostedGUID), "brush_rotate");
  handler.GenericPluginResponse(GUID::FromString(kHostedGUID), GUID::FromRandom(), "brush_update", "{}", "");
  handler.GenericPluginResponse(GUID::FromString(kHostedGUID), GUID::FromRandom(), "other", "{}", "");
  mainLoop.runUntilIdle();
  std::vector<std::string> presses;
  for (const std::string& event : keys->describe())
    if (event.rfind("kbd KEY_", 0) == 0) presses.push_back(event);
  EXPECT_THAT(presses, ElementsAre("kbd KEY_LEFTBRACE 1", "kbd KEY_LEFTBRACE 0", "kbd KEY_RIGHTBRACE 1",
                                   "kbd KEY_RIGHTBRACE 0", "kbd KEY_LEFTSHIFT 1", "kbd KEY_LEFTSHIFT 0"));
}

// The host made with an injector of the test's own: its brush keys go through it and none
// reaches the rig's output queue.
class AgentPluginHostWithHandedKeys : public AgentPluginHostTest {
 protected:
  AgentPluginHostWithHandedKeys() { hostKeys = &handedKeys; }
  RecordingActionInjector handedKeys;
};

TEST_F(AgentPluginHostWithHandedKeys, BrushKeysGoThroughTheInjectorTheHostIsHanded) {
  auto handler = proxy();
  handler.ExecuteTask(GUID::FromString(kHostedGUID), "brushsize_down");
  handler.ExecuteTask(GUID::FromString(kHostedGUID), "brushsize_up");
  handler.GenericPluginResponse(GUID::FromString(kHostedGUID), GUID::FromRandom(), "brush_update", "{}", "");
  mainLoop.runUntilIdle();
  EXPECT_THAT(handedKeys.lines, ElementsAre("key 33 flags 0x0 down", "key 33 flags 0x0 up", "key 30 flags 0x0 down",
                                            "key 30 flags 0x0 up", "key 56 flags 0x0 down", "key 56 flags 0x0 up"));
  for (const std::string& event : keys->describe())
    EXPECT_NE(event.rfind("kbd KEY_", 0), 0u) << "a key reached the output queue past the handed injector: " << event;
}

// ---- tool options and flags --------------------------------------------------------

TEST_F(AgentPluginHostTest, ToolOptionsComeFromTheDialKeyboardsProfileForTheApplication) {
  const std::string retoucher = App("Retoucher");
  plist::Dictionary profile = Profile(kHostedGUID, true);
  plist::Value options = plist::Value::dict({{"Size", true}, {"Flow", false}});
  for (const char* key : {"toolOptions", "Brush", "0x267", "assignmentData", "rotate", "events", "0x4600"})
    options = plist::Value::dict({{key, options}});
  profile.set("settings", options);
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{retoucher, profile}}));
  auto handler = proxy();
  for (const std::uint32_t unit : {kKeyboardUnit, 0x1234u}) {  // an unknown unit: the first dial keyboard's
    const auto options = handler.ToolOptionsEnabledArray(kKeyboardModel, unit, retoucher, "Brush");
    ASSERT_EQ(options.size(), 2u) << unit;
    EXPECT_EQ(options[0].optionName, "Size");
    EXPECT_TRUE(options[0].enabled);
    EXPECT_EQ(options[1].optionName, "Flow");
    EXPECT_FALSE(options[1].enabled);
  }
  EXPECT_EQ(LoggedAt(1, "Let's try again with a Mirelle device..."), 1u);
  EXPECT_THAT(handler.ToolOptionsEnabledArray(kKeyboardModel, kKeyboardUnit, retoucher, "Eraser"), IsEmpty());
  EXPECT_THAT(handler.ToolOptionsEnabledArray(kKeyboardModel, kKeyboardUnit, "", "Brush"), IsEmpty());
  EXPECT_THAT(handler.ToolOptionsEnabledArray(kKeyboardModel, kKeyboardUnit, App("Sketcher"), "Brush"), IsEmpty());
  EXPECT_EQ(LoggedAt(0, "This device does not have a profile for"), 1u);
}

TEST_F(AgentPluginHostTest, PluginFlagsComeFromTheFlagsFileAndDeveloperMode) {
  auto handler = proxy();
  std::vector<std::string> flags{"stale"};
  manager_->EnableDeveloperMode(true);
  handler.SetPluginFlags(GUID::FromString(kSdkGUID), flags);
  EXPECT_THAT(flags, ElementsAre("developer_mode"));

  std::ofstream(host->flagsFilePath())
      << R"({"global": ["trace"], ")" << kSdkGUID << R"(": ["beta"], ")" << kHostedGUID << R"(": ["other"]})";
  handler.SetPluginFlags(GUID::FromString(kSdkGUID), flags);
  EXPECT_THAT(flags, ElementsAre("trace", "beta", "developer_mode"));

  manager_->EnableDeveloperMode(false);
  std::ofstream(host->flagsFilePath()) << "{not json";
  handler.SetPluginFlags(GUID::FromString(kSdkGUID), flags);
  EXPECT_THAT(flags, IsEmpty());
  EXPECT_EQ(LoggedAt(0, "Cannot load flags.json file: "), 1u);
}

// ---- plug-ins inside the agent -----------------------------------------------------

// ---- reloading a plug-in -------------------------------------------------------------

// The dial press of the hosted plug-in's task 30001 in front of its application: what the
// agent's task mapping runs for it comes from the plug-in's tools as the host last read them.
TEST_F(AgentPluginHostTest, AReloadBringsThePluginsChangedToolsToTheTaskMappingAsFarAsTheyAreSigned) {
  constexpr std::uint32_t kPluginTask = 30001;
  const std::string retoucher = App("Retoucher");
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{retoucher, Profile(kHostedGUID, true)}}));
  connected->updateCurrentProfilePath(retoucher);
  auto handler = proxy();
  const auto press = [&] {
    taskCalls().clear();
    handler.ExecuteTask(kKeyboardModel, kKeyboardUnit, kPluginTask, VantorEvent::Press, GestureState::SinglePress, 0, 0,
                        false);
    return taskCalls();
  };
  // As the settings interface hands the reload on.
  const auto reload = [&] {
    agent::PluginHost& plugins = *host;
    plugins.reloadPlugin(plist::Dictionary{{"pluginGUID", kHostedGUID},
                                           {"sessionGUID", "{00000000-0000-4000-8000-00000000c0de}"},
                                           {"toolsManifestPath", ""},
                                           {"path", retoucher}});
  };
  EXPECT_THAT(press(), IsEmpty()) << "the package's tools map no task 30001";

  const std::string mapped = std::string(R"({"tools": [], "tasks": [{"name": "retouch", "mac_id": 30001, )") +
                             R"("mac_subid": )" + std::to_string(kStatelessTask) + "}]}";
  RewriteTools(root_ + "/Plugins", kHostedGUID, mapped, /*sign=*/false);
  reload();
  // Tools its signature no longer covers are not the hosted plug-in's: its application gets none.
  EXPECT_FALSE(host->isWhiteListedPluginGUID(kHostedGUID));
  EXPECT_THAT(press(), IsEmpty());

  RewriteTools(root_ + "/Plugins", kHostedGUID, mapped, /*sign=*/true);
  EXPECT_THAT(press(), IsEmpty()) << "the host reads a package's tools when it is told to, not by itself";
  reload();
  EXPECT_TRUE(host->isWhiteListedPluginGUID(kHostedGUID));
  const auto ran = press();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].rfind("run ", 0), 0u) << ran[0];

  // A package that cannot be read now keeps the reading the host has.
  std::filesystem::remove(root_ + "/Plugins/" + kHostedGUID + "/Manifest/info.json");
  reload();
  EXPECT_EQ(press().size(), 1u);
  // A GUID of no package, or no GUID, changes nothing.
  agent::PluginHost& plugins = *host;
  plugins.reloadPlugin(plist::Dictionary{{"pluginGUID", "{0badc0de-0000-4000-8000-000000000001}"}});
  plugins.reloadPlugin(plist::Dictionary{{"pluginGUID", "not a GUID"}});
  EXPECT_EQ(press().size(), 1u);
}

TEST_F(AgentPluginHostTest, NativePluginsAreRegisteredForTheirApplicationsOnce) {
  const std::string chrome = InstalledApp("google-chrome");
  host->registerNativePluginIfNeeded(chrome);
  EXPECT_TRUE(manager_->HasRegisteredPluginWithExecutablePath(chrome));
  host->registerNativePluginIfNeeded(chrome);
  EXPECT_EQ(Logged("Native plugin: " + chrome + " is ALREADY registered."), 1u);

  const std::string lightroom = InstalledApp("Adobe Lightroom Classic");
  host->registerNativePluginIfNeeded(lightroom);
  EXPECT_TRUE(manager_->HasRegisteredPluginWithExecutablePath(lightroom));
  // An application of none of the native groups gets nothing.
  const std::string wechat = InstalledApp("wechat");
  host->registerNativePluginIfNeeded(wechat);
  EXPECT_FALSE(manager_->HasRegisteredPluginWithExecutablePath(wechat));
  // Known by the Desktop Entry id, without regard to case; a program's name alone is not enough.
  const std::string firefox = InstalledApp("FireFox");
  host->registerNativePluginIfNeeded(firefox);
  EXPECT_TRUE(manager_->HasRegisteredPluginWithExecutablePath(firefox));
  const std::string unlisted = App("spotify");
  host->registerNativePluginIfNeeded(unlisted);
  EXPECT_FALSE(manager_->HasRegisteredPluginWithExecutablePath(unlisted));

  // A browser's plug-in goes when its profile goes; others stay registered.
  host->unregisterPluginIfNeeded(chrome);
  EXPECT_FALSE(manager_->HasRegisteredPluginWithExecutablePath(chrome));
  host->unregisterPluginIfNeeded(chrome);
  EXPECT_EQ(Logged("plugin: " + chrome + " is ALREADY unregistered."), 1u);
  host->unregisterPluginIfNeeded(lightroom);
  EXPECT_TRUE(manager_->HasRegisteredPluginWithExecutablePath(lightroom));
}

// The browsers' desktop entries, Debian's own among them, name the browser plug-in of
// their kind.
TEST(NativePluginApplications, EveryBrowsersDesktopIdNamesItsBrowsersPlugin) {
  const struct {
    const char* desktopId;
    const char* guid;
  } cases[] = {
      {"firefox-esr", agent::FirefoxPluginImplementation::kPluginGUIDString},
      {"chromium", agent::ChromePluginImplementation::kPluginGUIDString},
      {"firefox", agent::FirefoxPluginImplementation::kPluginGUIDString},
      {"google-chrome", agent::ChromePluginImplementation::kPluginGUIDString},
      {"org.chromium.Chromium", agent::ChromePluginImplementation::kPluginGUIDString},
      {"org.mozilla.firefox", agent::FirefoxPluginImplementation::kPluginGUIDString},
      {"com.google.Chrome", agent::ChromePluginImplementation::kPluginGUIDString},
      {"Safari", agent::SafariPluginImplementation::kPluginGUIDString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktopId);
    const auto* application = plugin_host_tables::nativePluginApplicationForDesktopId(c.desktopId);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->kind, plugin_profile_lists::NativePluginKind::kBrowser);
    EXPECT_STREQ(application->guid, c.guid);
  }
  // And every identifier of the browser table has its row.
  for (const auto& row : plugin_profile_lists::browserIdentifiers()) {
    SCOPED_TRACE(row.identifier);
    const auto* application = plugin_host_tables::nativePluginApplicationForDesktopId(row.identifier);
    ASSERT_NE(application, nullptr);
    EXPECT_STREQ(application->guid, plugin_profile_lists::browserPluginGUID(row.browser));
  }
}

TEST_F(AgentPluginHostTest, DeveloperModeOffRemovesOnlyTheProfilesMarkedNotWhiteListed) {
  ASSERT_TRUE(ConnectKeyboard(plist::Dictionary{{App("Sketcher"), Profile(kSdkGUID, false)},
                                                {App("Retoucher"), Profile(kHostedGUID, true)},
                                                {App("Painter 2024"), plist::Dictionary{{"name", "Painter"}}}}));
  host->removeNonWhiteListedMirellePlugins();
  const auto profiles = StoredProfiles();
  ASSERT_TRUE(profiles);
  EXPECT_FALSE(profiles->contains(App("Sketcher")));
  EXPECT_TRUE(profiles->contains(App("Retoucher")));
  EXPECT_TRUE(profiles->contains(App("Painter 2024")));
}

// ---- notices -----------------------------------------------------------------------

TEST_F(AgentPluginHostTest, NoticeRecordsAreKeptInTheGlobalSettingsAndTheFolderClearsTheInstallOne) {
  host->rememberPluginNotificationAlreadyPresentedFor("org.example.Painter", "InstallNotificationPresented", true);
  host->rememberPluginNotificationAlreadyPresentedFor("org.example.Painter", "UpgradeNotificationPresented", true);
  auto records = [this] {
    const plist::Dictionary global = settingsStore().accessGlobalSettings();
    const plist::Dictionary* stored = global.getDict("pluginNotificationPresented");
    return stored ? *stored : plist::Dictionary();
  };
  ASSERT_TRUE(records().getDict("InstallNotificationPresented"));
  EXPECT_TRUE(records().getDict("InstallNotificationPresented")->getBool("org.example.Painter"));
  host->removePluginNotificationRecordFor("org.example.Painter");
  EXPECT_FALSE(records().getDict("InstallNotificationPresented")->contains("org.example.Painter"));
  EXPECT_TRUE(records().getDict("UpgradeNotificationPresented")->getBool("org.example.Painter"));
}

}  // namespace
