// The dial from the simulated keyboard to a Python plug-in: the keyboard's dial reports go
// through the device library and the dial's feature implementation to the plug-in host
// (behind the device objects' host interface), whose server sends the plug-in its touch and
// turn messages; tasks, press and press-and-turn run in the agent as the dial's gesture
// handlers, and the ratchet mode is written to the simulated dial. The foreground
// application comes from a fake source, through the device object. The host's packages are
// signed at test time in a folder of the test's own, the root their key is trusted up to.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"
#include "CrossPlatform/plugin_manager/src/RecordingOverlayVaridivo.h"
#include "CrossPlatform/plugin_manager/tests/ClientProcess.h"
#include "CrossPlatform/plugin_manager/tests/ReceivedFrames.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"
#include "CrossPlatform/plugin_manager/tests/SignedPackages.h"
#include "CrossPlatform/plugin_manager/tests/TrustedKeyFolder.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/gestures/thumbwheel/tests/ThumbwheelWiring.h"
#include "generated/CorvTreePaths.h"
#include "testing/plugins/PluginPackageWriter.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"
#include "Mac/Daemon/features/DeviceNotificationCenter.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/gestures/thumbwheel/QB2150FeatureImplementation.h"
#include "Mac/Daemon/features/tests/FeatureScenarioRig.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Simulator/DialFeature.h"
#include "Simulator/ThumbwheelFeature.h"

namespace {

using namespace std::chrono_literals;
using Journal = std::vector<std::string>;
using plugin_test::ClientProcess;

constexpr const char* kPluginGUID = "3c1d5e7f-9a2b-4c6d-8e0f-1a3b5c7d9e2f";
constexpr const char* kGlobalGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";
constexpr std::uint32_t kKeyboardUnit = 0x0D1E2F30;
constexpr std::int32_t kPressTask = 9311;
constexpr std::int32_t kZoomTask = 9312;
constexpr std::int32_t kVolumeTask = 9313;
constexpr std::int32_t kPanTask = 30001;  // the plug-in's thumbwheel task
constexpr std::uint32_t kMouseUnit = 0x0E1F2A3B;

Journal& gestureSteps() {
  static Journal steps;
  return steps;
}

// The agent's dial tasks: each step the dial's implementation feeds it.
class DialTaskHandler : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(DialTaskHandler, kPressTask)
 public:
  explicit DialTaskHandler(GestureDevice* device) : QBGestureHandlerBase(device) {}
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(unsigned, unsigned, int type, int, int dx,
                                                                          int, int, int,
                                                                          const AssignmentData&) override {
    gestureSteps().push_back(std::string(className()) + " " + std::to_string(type) + " " + std::to_string(dx));
  }
};
#define CORV_DIAL_TASK(Name, Id)                                  \
  class Name : public DialTaskHandler {                           \
   public:                                                        \
    static constexpr const char* kClassName = #Name;              \
    static constexpr std::int32_t handlerID() { return Id; }      \
    const char* className() const override { return kClassName; } \
    using DialTaskHandler::DialTaskHandler;                       \
  };
CORV_DIAL_TASK(ZoomTaskHandler, kZoomTask)
CORV_DIAL_TASK(VolumeTaskHandler, kVolumeTask)

// The agent's side of the host for the dial, as the agent's glue forwards it: the task of
// an event from the keyboard's settings, the task run by the dial's implementation, the
// ratchet mode written by it.
class DialEventHandler : public PluginManager::EventHandler {
 public:
  void PluginRegistered(const std::string&, std::uint32_t, const GUID&, bool& enable) override { enable = true; }
  void PluginUnregistered(const std::string&, std::uint32_t, const GUID&) override {}
  void PluginConnectionLost(const std::string&, std::uint32_t, const GUID&) override {}
  void DivertKey(std::int32_t, bool) override {}
  void SetRatchetMode(bool ratchet) override {
    if (dial) dial->setRatchetMode(ratchet);
  }
  std::string TaskIdForEventAndApplication(std::uint32_t, std::uint32_t, VantorEvent event,
                                           const std::string& path) override {
    return dial ? dial->TaskIdForEventForApplication(static_cast<int>(event), path).value_or("") : std::string();
  }
  void ExecuteTask(std::uint32_t, std::uint32_t, std::uint32_t taskId, VantorEvent event, VantorGestureState state,
                   std::int32_t slot, std::int32_t ratchet, bool) override {
    tasks.push_back(std::to_string(taskId) + " " + std::to_string(static_cast<int>(event)) + " " +
                    std::to_string(static_cast<int>(state)));
    if (dial && taskId != 0)
      dial->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(taskId, static_cast<int>(event),
                                                                 static_cast<int>(state), slot, ratchet);
  }
  void ExecuteTask(const GUID&, const std::string&) override {}
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(std::uint32_t, std::uint32_t, const std::string&,
                                                         const std::string&) override {
    return {};
  }
  void SetPluginFlags(const GUID&, std::vector<std::string>&) override {}
  void GenericPluginResponse(GUID, GUID, std::string, std::string, std::string) override {}

  QB4600FeatureImplementation* dial = nullptr;
  Journal tasks;
};

class DialPluginEndToEnd : public agent_testing::FeatureScenarioRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withThumbwheel(agent_testing::gestureWiring(handlers_));
  }
  DialPluginEndToEnd() : FeatureScenarioRig("dial-plugin") {}
  // The agent's handlers and the test's dial tasks.
  const QBGestureHandlerFactory handlers_ =
      agent_testing::builtInHandlersWith<DialTaskHandler, ZoomTaskHandler, VolumeTaskHandler>();

  void SetUp() override {
    FeatureScenarioRig::SetUp();
    corv::setTraceSink([this](std::string_view tag, int, std::string_view message) {
      if (tag == QB2150FeatureImplementation::kClassName && message.starts_with("-- thumbwheel ") &&
          message.find("): rotation ") != std::string_view::npos)
        ++thumbwheelReports_;
    });
    gestureSteps().clear();
    ASSERT_FALSE(trusted_.path().empty()) << "no folder of the test's own";
    root_ = trusted_.path();
    for (const char* folder : {"", "/Plugins", "/SDK", "/keys"}) {
      std::filesystem::create_directories(root_ + folder);
      ::chmod((root_ + folder).c_str(), 0755);
    }
    keys_ = std::make_unique<plugin_test::TestKeyPair>(root_ + "/keys");
    std::filesystem::copy_file(keys_->publicKey, root_ + "/Plugins/public.pem");
    ::chmod((root_ + "/Plugins/public.pem").c_str(), 0644);
    interpreter_ = std::filesystem::canonical("/usr/bin/python3").string();
    WritePackage(kGlobalGUID, "Global", "/opt/corvane/global",
                 {{"tools", nlohmann::json::array()},
                  {"tasks",
                   {{{"name", "zoom"}, {"mac_id", kZoomTask}, {"ratchet_enabled", false}},
                    {{"name", "volume"}, {"mac_id", kVolumeTask}, {"ratchet_enabled", true}},
                    {{"name", "press"}, {"mac_id", kPressTask}, {"ratchet_enabled", false}}}}});
    WritePackage(kPluginGUID, "Sketcher", interpreter_,
                 {{"tools",
                   {{{"name", "Brush"},
                     {"tool_options",
                      {{{"name", "Size"}, {"enabled", true}, {"ratchet_enabled", true}},
                       {{"name", "Flow"}, {"enabled", true}, {"ratchet_enabled", false}}}}}}},
                  {"tasks",
                   {{{"name", "changetoolvalue"}, {"mac_id", 1}, {"ratchet_enabled", false}},
                    {{"name", "press"}, {"mac_id", kPressTask}, {"ratchet_enabled", false}},
                    {{"name", "pan"}, {"mac_id", kPanTask}}}}});

    PluginManager::PluginManagerImpl& impl = manager_->impl();
    impl.SetKeyTrust(trusted_.keyTrust());
    impl.SetPort(0);  // the system chooses a free port as the server listens
    impl.SetRendererFactory([this](IVaridivoCallback&) {
      auto renderer = std::make_unique<RecordingOverlayVaridivo>();
      renderer_ = renderer.get();
      return renderer;
    });
    manager_->Initialize(root_ + "/Plugins", &handler_, root_ + "/SDK");
    manager_->StartServer();
    ASSERT_TRUE(log_.WaitFor("-- WebSockets Server: we succeded listening to the port."));
    port_ = impl.ListeningPort();
    pluginHost = std::make_shared<agent::PluginManagerDeviceQueries>(*manager_);
    foregroundApplications->setSource(source_);
  }
  void TearDown() override {
    manager_->StopServer();
    EXPECT_TRUE(manager_->impl().ServerEnded().Wait(plugin_test::kGuard));
    client_.reset();  // the stop closed its connection
    FeatureScenarioRig::TearDown();
    corv::setTraceSink({});
    foregroundApplications->stop();
    foregroundApplications->setSource(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void WritePackage(const std::string& guid, const std::string& name, const std::string& application,
                    const nlohmann::json& tools) const {
    plugin_test::PluginPackage package{guid, name, application, {application}};
    package.toolsByModel = {{"6b350", tools.dump()}, {"6b023", tools.dump()}};
    plugin_test::SignPackageFolder(*keys_, plugin_test::writePluginPackage(root_ + "/Plugins", package).string());
  }

  // The dial's settings: the turn runs `rotateTask`, press and press-and-turn agent tasks.
  static plist::Dictionary DialSettings(const std::string& rotateTask) {
    return plist::Dictionary{
        {"events", plist::Dictionary{{"press", plist::Dictionary{{"currentAssignment", 1}}},
                                     {"rotate", plist::Dictionary{{"currentAssignment", 2}}},
                                     {"pressandrotate", plist::Dictionary{{"currentAssignment", 3}}}}},
        {"taskMappings", plist::Dictionary{{"0x01", std::string(kPluginGUID) + ":press"},
                                           {"0x02", std::string(kPluginGUID) + ":" + rotateTask},
                                           {"0x03", std::string(kGlobalGUID) + ":zoom"}}}};
  }
  // The dial keyboard with a profile for the plug-in's application, the turn its tool value.
  QB4600FeatureImplementation* ConnectKeyboard() {
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = 0xB350;
    identity.transport = 6;  // with product 0xB350: model id 0x6B350
    identity.unitId = kKeyboardUnit;
    keyboard_.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    keyboard_.device->addFeature(sim::firmwareInfoFeature(keyboard_.firmware));
    keyboard_.device->addFeature(sim::dialFeature(dialState_));
    const plist::Dictionary profile{{"pluginGUID", kPluginGUID}, {"whitelisted", true}};
    store(0x6B350, kKeyboardUnit,
          plist::Dictionary{{"0x4600", DialSettings("changetoolvalue")},
                            {"profilesEnabled", true},
                            {"profiles", plist::Dictionary{{"profileData", plist::Dictionary{{interpreter_, profile}}}}}});
    auto* dial = connectedImplementation<QB4600FeatureImplementation>(keyboard_, 0xB350);
    if (!dial) return nullptr;
    // As the agent's setup pass does: the dial listens, the device follows the foreground.
    dial->onConnected(false);
    dial->setupDevicePidDictContext({}, plist::Dictionary{{"0x4600", DialSettings("changetoolvalue")}}, 0);
    connected->observeApplications();
    handler_.dial = dial;
    return dial;
  }

  // A mouse with the thumbwheel (model 0x6B023), its thumbwheel on the plug-in's pan task,
  // with a profile for the plug-in's application; `ratchets` asks for discrete steps.
  QB2150FeatureImplementation* ConnectMouse(std::optional<int> ratchets) {
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = 0xB023;
    identity.transport = 6;
    identity.unitId = kMouseUnit;
    mouse_.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    mouse_.device->addFeature(sim::firmwareInfoFeature(mouse_.firmware));
    mouse_.device->addFeature(sim::thumbwheelFeature(thumbwheel_));
    plist::Dictionary data;
    if (ratchets) data.set("thumbwheel_ratchet", *ratchets);
    char key[16];
    std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(kPanTask));
    const plist::Dictionary settings{
        {"controlIDPreferences",
         plist::Dictionary{{"0xff01", plist::Dictionary{{"currentAssignment", kPanTask},
                                                        {"assignmentData", plist::Dictionary{{key, data}}}}}}},
        {"horizontalDirectionNatural", true},
        {"thumbwheelSensitivity", 50}};
    plist::Dictionary stored = settings;
    stored.set("profilesEnabled", true);
    stored.set("profiles", plist::Dictionary{{"profileData", plist::Dictionary{{interpreter_, plist::Dictionary{
                                                                                    {"pluginGUID", kPluginGUID},
                                                                                    {"whitelisted", true}}}}}});
    store(0x6B023, kMouseUnit, stored);
    auto* thumbwheel = connectedImplementation<QB2150FeatureImplementation>(mouse_, 0xB023);
    if (!thumbwheel) return nullptr;
    thumbwheel->onConnected(false);
    connected->updateCurrentProfilePath(interpreter_);
    thumbwheel->setupDevicePidDictContext({}, settings, 0);
    connected->observeApplications();
    return thumbwheel;
  }
  // One thumbwheel report: rotation, time stamp, status (1 start, 2 active, 3 stop).
  void SendThumbwheel(std::int16_t rotation, std::uint16_t time, std::uint8_t status) {
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(static_cast<std::uint16_t>(rotation) >> 8),
                                    static_cast<std::uint8_t>(rotation & 0xFF), static_cast<std::uint8_t>(time >> 8),
                                    static_cast<std::uint8_t>(time & 0xFF), status, 0};
    // Not every report makes an event for the plug-in (a step may wait for more rotation,
    // the stop for the gesture's end): the wait is for the mouse's feature to take it.
    const int before = thumbwheelReports_;
    send(mouse_.device->makeReport(mouse_.device->indexOf(sim::kFeatureThumbwheel), 0x00, payload));
    ASSERT_TRUE(runMainUntil([&] { return thumbwheelReports_ > before; }))
        << "the thumbwheel's feature took " << thumbwheelReports_ - before << " of the report with status "
        << int(status) << " (plug-in events so far: " << log_.CountStartingWith("Feature2150Event") << ")";
  }

  // Start, move, stop; the gesture's end comes after the stop on the fake clock.
  void TurnThumbwheel(std::int16_t step = 40) {
    SendThumbwheel(step, 8, 1);
    SendThumbwheel(step, 16, 2);
    SendThumbwheel(step, 24, 2);
    SendThumbwheel(0, 32, 3);
    mainLoop.advance(1s);
    ASSERT_TRUE(runMainUntil([&] {
      const auto turns = Frames("thumbwheel_turn_event");
      return !turns.empty() && turns.back().value("state", "") == "stop";
    }));
  }

  // The Python plug-in, registered with the brush as its tool, and in front.
  void RegisterInFront() {
    client_ = std::make_unique<ClientProcess>(std::vector<std::string>{
        "/usr/bin/python3", CORV_SOURCE_DIR "/CrossPlatform/plugin_manager/tests/registering_plugin.py", "--port",
        std::to_string(port_), "--guid", kPluginGUID, "--tool", "Brush"});
    ASSERT_TRUE(runMainUntil([&] { return !Frames("register_ack").empty(); }));
    // The reported tool starts at its first option.
    ASSERT_TRUE(runMainUntil([&] {
      const auto plugin = manager_->impl().RegisteredPlugins().FindByPluginGUID(GUID::FromString(kPluginGUID));
      return plugin && plugin->CurrentToolId() == "Brush";
    }));
    source_->switchTo({interpreter_, "", static_cast<std::uint32_t>(client_->Pid())});
    ASSERT_TRUE(runMainUntil([&] { return !Frames("activate_plugin").empty(); }));
  }
  std::vector<nlohmann::json> Frames(const std::string& type) const {
    return plugin_test::ReceivedFrames(client_.get(), type);
  }

  // One raw dial report of the simulated keyboard, in the fields the host gets.
  using Report = QBPluginHost::VantorEventData;
  void Send(const Report& r) {
    std::vector<std::uint8_t> payload(16, 0);
    payload[0] = r.rotate;
    payload[1] = static_cast<std::uint8_t>(r.slot);
    payload[2] = static_cast<std::uint8_t>(r.ratchet);
    payload[3] = r.proximity;
    payload[4] = r.touch;
    payload[5] = r.tap;
    payload[6] = r.press;
    payload[14] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(r.speed) >> 8);
    payload[15] = static_cast<std::uint8_t>(r.speed & 0xFF);
    const std::size_t before = log_.CountStartingWith("===> Raw vantor data");
    send(keyboard_.device->makeReport(keyboard_.device->indexOf(sim::kFeatureDial), 0x00, payload));
    ASSERT_TRUE(runMainUntil([&] { return log_.CountStartingWith("===> Raw vantor data") > before; }));
  }
  void Send(std::initializer_list<Report> reports) {
    for (const Report& report : reports) Send(report);
  }
  // Stop, lift, then the 0.2 s window passes.
  void EndGesture() {
    Send({Report{.rotate = 3}, Report{.touch = 3}});
    mainLoop.advance(200ms);
  }

  plugin_test::LogRecorder log_;
  // The thumbwheel reports the mouse's feature has taken (the trace line of each).
  std::atomic<int> thumbwheelReports_{0};
  std::uint16_t port_ = 0;  // the server's, once it listens
  std::shared_ptr<PluginManager> manager_ = std::make_shared<PluginManager>(host_clock::MonotonicMilliseconds, mainLoop);
  DialEventHandler handler_;
  RecordingOverlayVaridivo* renderer_ = nullptr;
  std::shared_ptr<agent_testing::FakeForegroundSource> source_ = std::make_shared<agent_testing::FakeForegroundSource>();
  std::shared_ptr<sim::Guarded<sim::DialState>> dialState_ = std::make_shared<sim::Guarded<sim::DialState>>();
  Model keyboard_;
  Model mouse_;
  std::shared_ptr<sim::Guarded<sim::ThumbwheelState>> thumbwheel_ = std::make_shared<sim::Guarded<sim::ThumbwheelState>>();
  plugin_test::TrustedKeyFolder trusted_;
  std::string root_;
  std::string interpreter_;
  std::unique_ptr<plugin_test::TestKeyPair> keys_;
  std::unique_ptr<ClientProcess> client_;
};

TEST_F(DialPluginEndToEnd, TouchAndToolValueTurnReachThePlugin) {
  ASSERT_TRUE(ConnectKeyboard());
  ASSERT_EQ(connected->modelId(), 0x6B350u);
  RegisterInFront();
  const int writesBefore = dialState_->get().modeWrites;
  Send(Report{.touch = 1});
  ASSERT_TRUE(runMainUntil([&] { return Frames("vantor_touch_event").size() == 1; }));
  EXPECT_EQ(Frames("vantor_touch_event")[0]["touch_state"], 1);

  Send({Report{.rotate = 1, .slot = 1}, Report{.rotate = 2, .slot = 10, .ratchet = 1},
        Report{.rotate = 2, .slot = 3, .ratchet = 1}});
  EndGesture();
  ASSERT_TRUE(runMainUntil([&] { return Frames("vantor_turn_event").size() == 3 && Frames("vantor_touch_event").size() == 2; }));
  const auto turns = Frames("vantor_turn_event");
  for (const auto& turn : turns) {
    EXPECT_EQ(turn["task_id"], "changetoolvalue");
    EXPECT_EQ(turn["task_options"]["current_tool"], "Brush");
    EXPECT_EQ(turn["task_options"]["current_tool_option"], "Size");
  }
  EXPECT_EQ(turns[0]["delta"], 10);
  EXPECT_EQ(turns[1]["delta"], 3);
  EXPECT_EQ(turns[2]["delta"], 0);
  EXPECT_EQ(Frames("vantor_touch_event")[1]["touch_state"], 0);
  // The size option turns in ratchet mode: written once to the dial.
  EXPECT_EQ(dialState_->get().mode[1], 2);
  EXPECT_EQ(dialState_->get().modeWrites, writesBefore + 1);
  EXPECT_TRUE(handler_.tasks.empty());

  // The same decision again writes nothing.
  Send({Report{.touch = 1}, Report{.rotate = 1, .slot = 1}, Report{.rotate = 2, .slot = 10, .ratchet = 1}});
  EndGesture();
  ASSERT_TRUE(runMainUntil([&] { return Frames("vantor_turn_event").size() == 5; }));
  EXPECT_EQ(dialState_->get().modeWrites, writesBefore + 1);
}

TEST_F(DialPluginEndToEnd, TapTakesTheOverlaysOption) {
  ASSERT_TRUE(ConnectKeyboard());
  RegisterInFront();
  renderer_->answer.text = "Flow";
  Send({Report{.touch = 1}, Report{.tap = 1}});
  const auto plugin = manager_->impl().RegisteredPlugins().FindByPluginGUID(GUID::FromString(kPluginGUID));
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->CurrentToolOption("Brush"), "Flow");
  EXPECT_EQ(renderer_->CallsOf("dispatch", VaridivoRequest::WheelTap).size(), 1u);
}

// Presses run in the agent, as the dial's gesture handlers, even with the plug-in in front.
TEST_F(DialPluginEndToEnd, PressAndPressAndTurnRunInTheAgent) {
  ASSERT_TRUE(ConnectKeyboard());
  RegisterInFront();
  Send({Report{.touch = 1, .press = 1}, Report{.touch = 3, .press = 5}});
  EXPECT_EQ(handler_.tasks, (Journal{std::to_string(kPressTask) + " 1 4"}));
  ASSERT_FALSE(gestureSteps().empty());
  EXPECT_EQ(gestureSteps().front().rfind("DialTaskHandler", 0), 0u) << gestureSteps().front();

  handler_.tasks.clear();
  gestureSteps().clear();
  Send({Report{.touch = 1}, Report{.press = 1}, Report{.press = 3}, Report{.rotate = 2, .slot = 4}});
  EndGesture();
  const std::string zoom = std::to_string(kZoomTask);
  EXPECT_EQ(handler_.tasks, (Journal{zoom + " 3 1", zoom + " 3 2", zoom + " 3 3"}));
  ASSERT_FALSE(gestureSteps().empty());
  for (const std::string& step : gestureSteps()) EXPECT_EQ(step.rfind("ZoomTaskHandler", 0), 0u) << step;
  EXPECT_TRUE(Frames("vantor_turn_event").empty());
}

// The plug-in's application in front but no plug-in registered: the tool-value turn of its
// settings becomes the all-applications task, the volume, in ratchet mode.
TEST_F(DialPluginEndToEnd, WithoutARegisteredPluginTheToolValueTurnRunsTheGlobalTask) {
  auto* dial = ConnectKeyboard();
  ASSERT_TRUE(dial);
  source_->switchTo({interpreter_, "", 4242});
  ASSERT_TRUE(runMainUntil([&] { return manager_->impl().ForegroundApplicationPath() == interpreter_; }));
  // All applications turn the volume; the settings in force keep the tool value.
  store(0x6B350, kKeyboardUnit, plist::Dictionary{{"0x4600", DialSettings("volume")}});
  dial->setupDevicePidDictContext({}, plist::Dictionary{{"0x4600", DialSettings("changetoolvalue")}}, 0);
  ASSERT_EQ(dial->TaskIdForEventForApplication(2, interpreter_), std::optional<std::string>("changetoolvalue"));
  const int writesBefore = dialState_->get().modeWrites;
  Send({Report{.touch = 1}, Report{.rotate = 1, .slot = 1}, Report{.rotate = 2, .slot = 10, .ratchet = 1}});
  EndGesture();
  const std::string volume = std::to_string(kVolumeTask);
  EXPECT_EQ(handler_.tasks, (Journal{volume + " 2 1", volume + " 2 3"}));
  ASSERT_FALSE(gestureSteps().empty());
  EXPECT_EQ(gestureSteps().front().rfind("VolumeTaskHandler", 0), 0u) << gestureSteps().front();
  EXPECT_EQ(dialState_->get().mode[1], 2);
  EXPECT_EQ(dialState_->get().modeWrites, writesBefore + 1);
}


// The host sends a ratchet decision once per change; when the dial keyboard connects again
// (the agent's glue tells it of the device's connection), the next decision is sent anew.
TEST_F(DialPluginEndToEnd, RatchetModeReachesTheDialAgainAfterTheKeyboardReconnects) {
  const auto observer = featureServices->deviceNotifications().addObserver(
      kDeviceConnectedNotification, [&](const std::string&, QBDravikDevice*, const plist::Dictionary& info) {
        if (info.getInteger("device_id") == 0x6B350) manager_->DeviceConnected(0x6B350, true);
      });
  ASSERT_TRUE(ConnectKeyboard());
  RegisterInFront();
  const auto rotate = [&](std::size_t turnsBefore) {
    Send({Report{.touch = 1}, Report{.rotate = 1, .slot = 1}, Report{.rotate = 2, .slot = 10, .ratchet = 1}});
    EndGesture();
    ASSERT_TRUE(runMainUntil([&] { return Frames("vantor_turn_event").size() == turnsBefore + 2; }));
  };
  const int before = dialState_->get().modeWrites;
  rotate(0);
  rotate(2);
  EXPECT_EQ(dialState_->get().modeWrites, before + 1);

  connected->onDisconnected();
  connected->onConnected(false);
  ASSERT_TRUE(runMainUntil([] { return true; }));
  const int reconnected = dialState_->get().modeWrites;
  rotate(4);
  EXPECT_EQ(dialState_->get().modeWrites, reconnected + 1);
  EXPECT_EQ(dialState_->get().mode[1], 2);
  featureServices->deviceNotifications().removeObserver(observer);
}

// A whole turn of the thumbwheel: its messages reach the plug-in, "ratchet" telling
// discrete steps.
TEST_F(DialPluginEndToEnd, ContinuousThumbwheelTurnsPassTheFilterToThePlugin) {
  ASSERT_TRUE(ConnectMouse(std::nullopt));
  RegisterInFront();
  TurnThumbwheel();
  const auto turns = Frames("thumbwheel_turn_event");
  ASSERT_GE(turns.size(), 2u);
  for (const auto& turn : turns) {
    EXPECT_EQ(turn["task_id"], "pan");
    EXPECT_EQ(turn["ratchet"], false);
  }
  EXPECT_EQ(turns.front()["state"], "start");
  EXPECT_EQ(turns.back()["delta"], 0);  // the end of a gesture always yields 0
}

TEST_F(DialPluginEndToEnd, DiscreteThumbwheelStepsReachThePluginAsRatchetSteps) {
  ASSERT_TRUE(ConnectMouse(3));
  RegisterInFront();
  TurnThumbwheel(600);
  const auto turns = Frames("thumbwheel_turn_event");
  ASSERT_GE(turns.size(), 2u);
  for (const auto& turn : turns) {
    EXPECT_EQ(turn["task_id"], "pan");
    EXPECT_EQ(turn["ratchet"], true);
  }
  for (std::size_t i = 0; i + 1 < turns.size(); ++i) EXPECT_EQ(std::abs(turns[i]["delta"].get<int>()), 1) << i;
  EXPECT_EQ(turns.back()["state"], "stop");
  EXPECT_EQ(turns.back()["delta"], 0);
}

}  // namespace
