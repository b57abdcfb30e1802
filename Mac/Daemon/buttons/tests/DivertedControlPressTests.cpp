// A press on a simulated device, end to end: the device object's special-keys
// implementation diverts the controls from the stored settings, the device's key reports
// come through the library and the feature's bridges to the main loop, the tasks run
// through the task runner the device object was handed (over the registry), and the
// injector's recorder gets the evdev events. Timers (the keystroke's key hold, auto-repeat)
// run on the main loop's fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"
#include "Mac/Daemon/buttons/tests/DivertedControlsWiring.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/InjectingDeviceRig.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/tests/RecordingFeatureServices.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/DivertedControlsFeature.h"
#include "generated/CorvTreePaths.h"
#include "testing/agent/PluginPackages.h"
#include <nlohmann/json.hpp>

namespace agent_testing {
namespace {

using namespace std::chrono_literals;

const ForegroundApplication kEditor{"/usr/bin/corvane-editor", "corvane-editor", 201};
const ForegroundApplication kViewer{"/usr/bin/corvane-viewer", "corvane-viewer", 202};

constexpr std::uint32_t kModelId = 0x24082;
constexpr std::uint32_t kUnitId = 0x0A1B2C3D;

plist::Dictionary controlPreferences(std::int32_t backTask) {
  plist::Dictionary back{{"currentAssignment", backTask}, {"name", "Back"}};
  if (backTask == 73) {
    back.set("assignmentData",
             plist::Dictionary{{"0x49", plist::Dictionary{{"keystroke", 23},
                                                         {"modifiers", plist::Value::array({224, 225})},
                                                         {"name", "keystroke"}}}});
  }
  return plist::Dictionary{{"0xc3", plist::Dictionary{{"currentAssignment", 156}, {"name", "Gesture"}}},
                           {"0xc4", plist::Dictionary{{"currentAssignment", 4}, {"name", "Wheel mode"}}},
                           {"0x53", back},
                           {"0x56", plist::Dictionary{{"currentAssignment", 801}, {"name", "Forward"}}},
                           {"0x52", plist::Dictionary{{"currentAssignment", 1}, {"name", "Middle"}}}};
}

// Device settings: Back types Ctrl+Shift+T; in the editor's profile it copies.
plist::Dictionary deviceSettings() {
  plist::Dictionary profile{{"name", "Editor"},
                            {"bundleId", kEditor.bundleIdentifier},
                            {"settings", plist::Dictionary{{"controlIDPreferences", controlPreferences(801)}}}};
  return plist::Dictionary{{"profilesEnabled", true},
                           {"controlIDPreferences", controlPreferences(73)},
                           {"scrollDirectionNatural", false},
                           {"virtualHorizontalScroll", true},
                           {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{kEditor.path, profile}}}}}};
}

// Device settings with a profile, named "Sketcher", of `application` holding `preferences`.
plist::Dictionary settingsWithProfile(const ForegroundApplication& application, const plist::Dictionary& preferences) {
  plist::Dictionary settings = deviceSettings();
  settings.set("profiles",
               plist::Dictionary{{"profileData",
                                  plist::Dictionary{{application.path,
                                                     plist::Dictionary{{"name", "Sketcher"},
                                                                       {"bundleId", application.bundleIdentifier},
                                                                       {"settings", plist::Dictionary{
                                                                                        {"controlIDPreferences",
                                                                                         preferences}}}}}}}});
  return settings;
}

class DivertedControlPress : public InjectingDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return withDivertedControls(tasks.wiring()); }
  DivertedControlPress() : InjectingDeviceRig("special-keys") {}
  void SetUp() override {
    InjectingDeviceRig::SetUp();
  }

  Model mouse(std::uint16_t productId = 0x4082) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = productId;
    identity.transport = 2;
    identity.unitId = kUnitId;
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    model.device->addFeature(sim::specialKeysFeature(keys));
    return model;
  }

  void send(const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (const auto& report : sim::specialKeysReports(*device.device, notifications)) simulated.back()->send(report);
  }
  std::size_t count(const std::string& line) {
    const auto lines = sink->describe();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  QB1B04DivertedControls* specialKeys() {
    auto objects = liveObjects->all();
    if (objects.empty()) return nullptr;
    auto* implementation =
        static_cast<QB1B04FeatureImplementation*>(objects.front()->getFeatureImplementationForFeatureID(0x1B04));
    return implementation ? implementation->specialKeys() : nullptr;
  }
  bool diverted(std::uint16_t control) { return keys->reporting(control).reporting & sim::special_keys::kDiverted; }
  // Holds Middle (volume up, which repeats) until two repeats of the pace have run, lets it
  // go, and sees no more.
  void holdMiddleForTwoRepeats(std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
    const std::size_t before = count("kbd KEY_VOLUMEUP 1");
    send(keys->press(0x52));
    ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_VOLUMEUP 1") == before + 1; }));
    mainLoop.advance(delay + 2 * interval + 10ms);
    EXPECT_EQ(count("kbd KEY_VOLUMEUP 1"), before + 3);
    send(keys->release(0x52));
    ASSERT_TRUE(runMainUntil([&] {
      return specialKeys() && specialKeys()->keys().lastKeyChangeControlIds() == std::vector<std::uint32_t>{0, 0, 0, 0};
    }));
    mainLoop.advance(2s);
    EXPECT_EQ(count("kbd KEY_VOLUMEUP 1"), before + 3);
  }

  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(std::vector<sim::SpecialKeyControl>{
      {0x0052, 0x003A, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY},
      {0x0053, 0x003C, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY},
      {0x0056, 0x003E, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY},
      {0x00C3, 0x00A9, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY},
      {0x00C4, 0x00AD, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawWheel},
  });
  Model device = mouse();
  // The device objects' tasks, on the rig's queue.
  const agent_testing::RegistryTasks tasks{injectors};
};

TEST_F(DivertedControlPress, PressesInjectTheirTasksAndTheForegroundApplicationChoosesTheProfile) {
  store(kModelId, kUnitId, deviceSettings());
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x52) && diverted(0x53) && diverted(0x56); }));
  EXPECT_EQ(keys->reporting(0x53).reporting & sim::special_keys::kRawXY, 0);
  // The first pass stores the device's own controls and whether gestures on special keys
  // are offered (not on a device that does not say it is a mouse) and tells the settings
  // window of each, once.
  ASSERT_TRUE(runMainUntil([&] { return services->callsStartingWith("notification 7").size() >= 2; }));
  EXPECT_EQ(services->callsStartingWith("notification 7"),
            std::vector<std::string>(2, "notification 7 0x24082 0xa1b2c3d"));
  ASSERT_GE(services->notificationData.size(), 2u);
  const plist::Array* controls = services->notificationData[services->notificationData.size() - 2].getArray("controlIDs");
  ASSERT_NE(controls, nullptr);
  EXPECT_NE(std::find(controls->begin(), controls->end(), plist::Value(std::int64_t{0x53})), controls->end());
  EXPECT_EQ(services->notificationData.back(), (plist::Dictionary{{"specialKeyGestures", false}}));

  // Back: Ctrl+Shift+T typed once; the modifiers stay down until the release.
  send(keys->press(0x53));
  ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_T 1") == 1; }));
  mainLoop.advance(60ms);
  EXPECT_EQ(count("kbd KEY_T 0"), 1u);
  EXPECT_EQ(count("kbd KEY_LEFTCTRL 1"), 1u);
  EXPECT_EQ(count("kbd KEY_LEFTSHIFT 1"), 1u);
  EXPECT_EQ(count("kbd KEY_LEFTCTRL 0"), 0u);
  send(keys->release(0x53));
  ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_LEFTCTRL 0") == 1 && count("kbd KEY_LEFTSHIFT 0") == 1; }));
  EXPECT_EQ(count("kbd KEY_T 1"), 1u);

  // Forward: Ctrl+C once per press.
  send(keys->press(0x56));
  send(keys->release(0x56));
  ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_C 0") == 1; }));
  EXPECT_EQ(count("kbd KEY_C 1"), 1u);

  // Middle: volume up, repeating while held on the fake clock (1000 ms, then every 150 ms).
  holdMiddleForTwoRepeats(1000ms, 150ms);

  // The editor comes to the front: its profile makes Back copy.
  source->switchTo(kEditor);
  mainLoop.runUntilIdle();
  send(keys->press(0x53));
  send(keys->release(0x53));
  ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_C 1") == 2; }));
  mainLoop.advance(60ms);
  EXPECT_EQ(count("kbd KEY_T 1"), 1u);
  EXPECT_EQ(services->callsStartingWith("notification 7").size(), 2u);
}

// A desktop key-repeat preference that answers one rate.
class FixedKeyRepeat final : public SystemKeyRepeat {
 public:
  Rate rate() const override { return {400ms, 100ms}; }
  void refresh() override {}
};

// The special keys are made with the desktop's key-repeat preference.
class DivertedControlPressWithKeyRepeat : public DivertedControlPress {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return withDivertedControls(tasks.wiring(), nullptr, &keyRepeat);
  }
  mutable FixedKeyRepeat keyRepeat;
};

// A held control repeats at the pace of the preference the special keys were made with
// (400 ms, then every 100 ms), not at the defaults (1000 ms, then every 150 ms).
TEST_F(DivertedControlPressWithKeyRepeat, AHeldControlRepeatsAtThePaceOfThePreferenceTheSpecialKeysWereMadeWith) {
  store(kModelId, kUnitId, deviceSettings());
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x52); }));
  holdMiddleForTwoRepeats(400ms, 100ms);
}

// Receives the raw pointer movement of a held control.
class RawXYRecorder : public QB1B04EventsProtocol2 {
 public:
  void onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* device) override {
    moves.push_back(std::to_string(dx) + "," + std::to_string(dy) + (device ? " from the device" : " without device"));
  }
  std::vector<std::string> moves;
};

TEST_F(DivertedControlPress, RawWheelAndRawPointerReportsOfHeldControls) {
  store(kModelId, kUnitId, deviceSettings());
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0xC3) && diverted(0xC4); }));
  // The gesture button reports raw pointer movement; the wheel-mode control raw wheel.
  EXPECT_NE(keys->reporting(0xC3).reporting & sim::special_keys::kRawXY, 0);
  EXPECT_NE(keys->reporting(0xC4).reporting2 & sim::special_keys::kRawWheel, 0);

  // A short click of the raw-wheel control plays or pauses on its release.
  send(keys->press(0xC4));
  ASSERT_TRUE(runMainUntil([&] { return specialKeys()->keys().isButtonPressed(0xC4); }));
  EXPECT_EQ(count("kbd KEY_PLAYPAUSE 1"), 0u);
  send(keys->release(0xC4));
  ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_PLAYPAUSE 1") == 1; }));

  // Held with the wheel turning: it scrolls sideways and plays nothing on release.
  send(keys->press(0xC4));
  send(keys->rawWheel(false, 1, 2));
  ASSERT_TRUE(runMainUntil([&] { return count("ptr REL_HWHEEL_HI_RES -240") == 1; }));
  send(keys->release(0xC4));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC4); }));
  mainLoop.runUntilIdle();
  EXPECT_EQ(count("kbd KEY_PLAYPAUSE 1"), 1u);

  // The raw-XY delegate gets the held gesture button's movement, with the device object.
  auto recorder = std::make_shared<RawXYRecorder>();
  specialKeys()->keys().rawXYDelegate = recorder;
  send(keys->press(0xC3));
  send(keys->rawXY(5, -2));
  ASSERT_TRUE(runMainUntil([&] { return !recorder->moves.empty(); }));
  EXPECT_EQ(recorder->moves, std::vector<std::string>{"5,-2 from the device"});
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC3); }));
}

// Feature services with analytics on: the click records stay in this process.
class AnalyticsOnServices : public RecordingFeatureServices {
 public:
  using RecordingFeatureServices::RecordingFeatureServices;
  bool analyticsEnabled() override { return true; }
};

TEST_F(DivertedControlPress, AMouseOnTheClickListThatCannotReportClicksCountsItsDivertedPresses) {
  // An older mouse of a counted model: its special keys have no analytics reporting, so the
  // agent counts the diverted presses itself.
  constexpr std::uint32_t kCountedModel = 0x2B028;
  auto analyticsOn = std::make_shared<AnalyticsOnServices>(mainLoop);
  featureServices = analyticsOn;
  keys = std::make_shared<sim::SpecialKeysState>(
      std::vector<sim::SpecialKeyControl>{{0x0053, 0x003C, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY}}, 3);
  device = mouse(0xB028);
  store(kCountedModel, kUnitId, deviceSettings());
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0xB028), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x53); }));
  for (std::size_t i = 1; i <= 2; ++i) {
    send(keys->press(0x53));
    ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_T 1") == i; }));
    mainLoop.advance(60ms);
    send(keys->release(0x53));
    ASSERT_TRUE(runMainUntil([&] { return count("kbd KEY_LEFTCTRL 0") == i; }));
  }
  mainLoop.runUntilIdle();
  const plist::Value records = analyticsOn->mouseClickArrayForDevice(kCountedModel);
  ASSERT_TRUE(records.asArray() && records.asArray()->size() == 1) << records.describe();
  const plist::Dictionary& record = *(*records.asArray())[0].asDict();
  EXPECT_EQ(record.get("control_id")->asInt64(), 0x53);
  EXPECT_EQ(record.get("task_id")->asInt64(), 73);
  EXPECT_EQ(record.get("clicks")->asInt64(), 2);
  manager.reset();
}

// The plug-in host over packages of the test, its plug-in of the sketcher connected: the
// button events it would send to the plug-in are recorded with their time on the fake
// clock ("press Grow Brush @0").
class ConnectedPluginHost : public agent::PluginManagerDeviceQueries {
 public:
  ConnectedPluginHost(PluginManager& manager, std::string application, runloop::RunLoop& loop)
      : PluginManagerDeviceQueries(manager), application_(std::move(application)), loop_(loop), start_(loop.now()) {}
  bool HasRegisteredPluginWithExecutablePath(const std::string& path) override { return path == application_; }
  void Feature1b04Event(std::uint32_t, std::uint32_t, int state, const std::string& taskName) override {
    static const char* const kStates[] = {"inactive", "press", "repeat", "release"};
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(loop_.now() - start_).count();
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(state >= 0 && state <= 3 ? kStates[state] : "?") + " " + taskName + " @" +
                      std::to_string(at));
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void restartClock() {
    std::lock_guard lock(mutex_);
    events_.clear();
    start_ = loop_.now();
  }

 private:
  std::string application_;
  runloop::RunLoop& loop_;
  runloop::TimePoint start_;
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// A control held on a plug-in task repeats as the plug-in's "tools.json" says.
TEST_F(DivertedControlPress, ControlHeldOnAPluginTaskRepeatsAsItsManifestSays) {
  const ForegroundApplication sketcher{"/opt/sketcher/bin/sketcher", "sketcher", 203};
  constexpr const char* kGUID = "8c0e2a4c-6e8a-4c0e-9f2a-4c6e8a0c2e3f";
  constexpr std::int32_t kGrow = 30777, kShrink = 30778;
  ASSERT_EQ(agent_testing::registeredActions().actionClassForTask(kGrow), nullptr);
  ASSERT_EQ(agent_testing::registeredActions().actionClassForTask(kShrink), nullptr);
  plugin_fixture::PluginPackages packages;
  packages.add(kGUID, {{"info.json", plugin_fixture::infoManifest(kGUID, "Sketcher", sketcher.path)},
                       {"tools_24082.json", R"({"tools": [], "tasks": [
                          {"name": "Grow Brush", "mac_id": 30777, "delay": 300, "repeat": 50},
                          {"name": "Shrink Brush", "mac_id": 30778, "delay": 300}]})"}});
  auto host = std::make_shared<ConnectedPluginHost>(packages.manager(), sketcher.path, mainLoop);
  packages.start(host);
  pluginHost = packages.sharedHost();

  plist::Dictionary preferences = controlPreferences(801);
  preferences.set("0x53", plist::Dictionary{{"currentAssignment", kGrow}, {"name", "Back"}});
  preferences.set("0x56", plist::Dictionary{{"currentAssignment", kShrink}, {"name", "Forward"}});
  const plist::Dictionary settings = settingsWithProfile(sketcher, preferences);
  store(kModelId, kUnitId, settings);
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x53) && diverted(0x56); }));
  source->switchTo(sketcher);
  mainLoop.runUntilIdle();

  // Grow: pressed, repeating once its 300 ms delay has run out, every 50 ms (the first
  // repeat one interval after the delay), released.
  host->restartClock();
  send(keys->press(0x53));
  ASSERT_TRUE(runMainUntil([&] { return !host->events().empty(); }));
  mainLoop.advance(299ms);
  EXPECT_EQ(host->events(), std::vector<std::string>{"press Grow Brush @0"});
  mainLoop.advance(1ms);
  mainLoop.advance(50ms);
  mainLoop.advance(50ms);
  mainLoop.advance(50ms);
  EXPECT_EQ(host->events(), (std::vector<std::string>{"press Grow Brush @0", "repeat Grow Brush @350",
                                                      "repeat Grow Brush @400", "repeat Grow Brush @450"}));
  send(keys->release(0x53));
  ASSERT_TRUE(runMainUntil([&] { return host->events().size() == 5; }));
  EXPECT_EQ(host->events().back(), "release Grow Brush @450");
  mainLoop.advance(1s);
  EXPECT_EQ(host->events().size(), 5u);

  // Shrink has a delay but no repeat: pressed and released only.
  host->restartClock();
  send(keys->press(0x56));
  ASSERT_TRUE(runMainUntil([&] { return !host->events().empty(); }));
  mainLoop.advance(1s);
  send(keys->release(0x56));
  ASSERT_TRUE(runMainUntil([&] { return host->events().size() == 2; }));
  EXPECT_EQ(host->events(), (std::vector<std::string>{"press Shrink Brush @0", "release Shrink Brush @1000"}));
}

// The clicks of a control held on a plug-in task reach the connected plug-in (a Python
// client of the host's server) as "controlid_click_event" messages: down, repeats, up.
TEST_F(DivertedControlPress, ClicksOfAPluginTaskReachTheConnectedPlugin) {
  const std::string interpreter = std::filesystem::canonical("/usr/bin/python3").string();
  constexpr const char* kGUID = "5e7a9c1e-3a5c-4e7a-9c1e-3a5c7e9a1c2e";
  constexpr std::int32_t kGrow = 30777;
  plugin_test::LogRecorder log;
  plugin_fixture::PluginPackages packages{mainLoop};  // the host answers on the test's loop
  // The registration's application is the package's "mac_bundle".
  packages.add(kGUID, {{"info.json", R"({"GUID": ")" + std::string(kGUID) +
                                         R"(", "info": {"name": "Sketcher", "api_version": "2.0", "mac_bundle": ")" +
                                         interpreter + R"(", "mac_paths": [{"path": ")" + interpreter + R"("}]}})"},
                       {"tools_24082.json", R"({"tools": [], "tasks": [
                          {"name": "Grow Brush", "mac_id": 30777, "delay": 300, "repeat": 50}]})"}});
  PluginManager& host = packages.manager();
  host.impl().SetPort(0);  // the system chooses a free port as the server listens
  packages.start();
  pluginHost = packages.sharedHost();
  host.StartServer();
  ASSERT_TRUE(log.WaitFor("-- WebSockets Server: we succeded listening to the port."));
  const std::uint16_t port = host.impl().ListeningPort();
  auto client = std::make_unique<plugin_test::ClientProcess>(std::vector<std::string>{
      "/usr/bin/python3", CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/registering_plugin.py", "--port",
      std::to_string(port), "--guid", kGUID});
  const auto frames = [&](const std::string& type) {
    std::vector<nlohmann::json> found;
    for (const std::string& text : client->After("received ")) {
      nlohmann::json frame = nlohmann::json::parse(text, nullptr, false);
      if (frame.is_object() && frame.value("message_type", "") == type) found.push_back(frame);
    }
    return found;
  };
  ASSERT_TRUE(runMainUntil([&] { return !frames("register_ack").empty(); }));

  plist::Dictionary preferences = controlPreferences(801);
  preferences.set("0x53", plist::Dictionary{{"currentAssignment", kGrow}, {"name", "Back"}});
  const ForegroundApplication sketcher{interpreter, "python3", static_cast<std::uint32_t>(client->Pid())};
  const plist::Dictionary settings = settingsWithProfile(sketcher, preferences);
  store(kModelId, kUnitId, settings);
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x53); }));
  source->switchTo(sketcher);
  // This mouse reports no foreground changes to the host; a dial keyboard would.
  host.ApplicationDidGoToForeground(sketcher.path, sketcher.processIdentifier);
  ASSERT_TRUE(runMainUntil([&] { return !frames("activate_plugin").empty(); }));

  send(keys->press(0x53));
  ASSERT_TRUE(runMainUntil([&] { return !frames("controlid_click_event").empty(); }));
  // One repeat: the 300 ms delay, then one 50 ms interval.
  mainLoop.advance(300ms);
  mainLoop.advance(50ms);
  send(keys->release(0x53));
  ASSERT_TRUE(runMainUntil([&] {
    const auto clicks = frames("controlid_click_event");
    return !clicks.empty() && clicks.back().value("state", "") == "up";
  }));
  std::vector<std::string> states;
  for (const auto& click : frames("controlid_click_event")) {
    EXPECT_EQ(click["task_id"], "Grow Brush");
    states.push_back(click["state"]);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"down", "repeat", "up"}));
  host.StopServer();
  EXPECT_TRUE(host.impl().ServerEnded().Wait(plugin_test::kGuard));
  client.reset();
}

// A task the process's registry does not hold, known only to the task runner the test hands
// the device objects: a stateful class that lets others run beside it, with default data.
class OwnTaskClass final : public QBActionClass {
 public:
  std::string_view name() const override { return "OwnTaskClass"; }
  void executeActionWithData(const ActionContext&, const AssignmentData&, QBDravikDevice*,
                             std::int32_t) const override {}
  bool canAutoRepeat() const override { return false; }
  bool isStateLess() const override { return false; }
  bool allowMultipleStatefulHandler() const override { return true; }
  AssignmentData defaultAssignmentDataForTask(std::int32_t) const override {
    return plist::Value::dict({{"own", std::int64_t{1}}});
  }

 protected:
  std::unique_ptr<QBActionProtocol> makeAction(const ActionContext&) const override { return nullptr; }
};

// Records what the special keys ask it to run and end.
class OwnTaskRunner final : public DeviceTaskRunner {
 public:
  static constexpr std::int32_t kTask = 30801;

  const QBActionClass* actionClassForTask(std::int32_t taskId) const override {
    return taskId == kTask ? &ownClass_ : nullptr;
  }
  std::string taskName(std::int32_t) const override { return "own task"; }
  const ActionContext& actions() const override { return actions_; }
  bool executeAction(RunningActionTable& running, std::int32_t taskId, const AssignmentData& data,
                     std::int32_t controlId, bool allowMultiple, bool repeat) const override {
    const plist::Value* own = data.get("own");
    char line[96];
    std::snprintf(line, sizeof line, "run %d 0x%02x%s%s%s", taskId, static_cast<unsigned>(controlId),
                  allowMultiple ? " multiple" : "", repeat ? " repeat" : "", own ? " default data" : "");
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(line);
    tables_.push_back(&running);
    return true;
  }
  void terminateAction(RunningActionTable& running, std::int32_t taskId, std::int32_t controlId) const override {
    char line[48];
    std::snprintf(line, sizeof line, "end %d 0x%02x", taskId, static_cast<unsigned>(controlId));
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(line);
    tables_.push_back(&running);
  }

  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The tables of running actions the calls were handed.
  std::vector<const RunningActionTable*> tables() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tables_;
  }
  // What went through the injector of its actions' context (on the main loop).
  const std::vector<std::string>& posted() const { return own_.injector.lines; }

 private:
  OwnTaskClass ownClass_;
  agent_testing::TestActionContext<> own_;
  const ActionContext& actions_ = own_.actions;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
  mutable std::vector<const RunningActionTable*> tables_;
};

// The special keys are made with a runner of their own; the device objects are handed one
// that runs nothing.
class DivertedControlPressOwnRunner : public DivertedControlPress {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    agent_testing::TestObjectExtras extras;
    extras.featureClasses = &agent_testing::featureTableWithButtons();
    extras.implementationMakers[QB1B04FeatureImplementation::kFeatureID] =
        QB1B04FeatureImplementation::maker({runner, nullptr, nullptr});
    return extras;
  }
  OwnTaskRunner runner;
};

// The press goes one way down: the special keys ask the runner they were made with for the
// task's class (whether it lets others run beside it, its default data) and hand it the
// press and the release with the table of the device's running actions; neither the
// device object's runner nor the process's registry is asked.
TEST_F(DivertedControlPressOwnRunner, APressRunsItsTaskThroughTheRunnerTheSpecialKeysWereMadeWith) {
  ASSERT_EQ(agent_testing::registeredActions().actionClassForTask(OwnTaskRunner::kTask), nullptr);
  plist::Dictionary preferences = controlPreferences(801);
  preferences.set("0x53", plist::Dictionary{{"currentAssignment", OwnTaskRunner::kTask}, {"name", "Back"}});
  plist::Dictionary settings = deviceSettings();
  settings.set("controlIDPreferences", preferences);
  store(kModelId, kUnitId, settings);
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x53); }));

  send(keys->press(0x53));
  send(keys->release(0x53));
  ASSERT_TRUE(runMainUntil([&] { return runner.calls().size() >= 2; }));
  EXPECT_EQ(runner.calls(), (std::vector<std::string>{"run 30801 0x53 multiple default data", "end 30801 0x53"}));
  const auto objects = liveObjects->all();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(runner.tables(), (std::vector<const RunningActionTable*>(2, &objects.front()->runningActions())));
  EXPECT_EQ(count("kbd KEY_T 1"), 0u);
}

// A device gone lets go of what its own controls held (its running actions' releases), not
// of everything the injector its tasks run with holds for other devices.
TEST_F(DivertedControlPressOwnRunner, ADisconnectionReleasesNothingThroughTheSharedInjector) {
  store(kModelId, kUnitId, deviceSettings());
  source->switchTo(kViewer);
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  ASSERT_TRUE(runMainUntil([&] { return diverted(0x53); }));
  const auto objects = liveObjects->all();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(std::count(runner.posted().begin(), runner.posted().end(), "release all"), 0);
  objects.front()->onDisconnected();
  mainLoop.runUntilIdle();
  EXPECT_EQ(std::count(runner.posted().begin(), runner.posted().end(), "release all"), 0);
}

}  // namespace
}  // namespace agent_testing
