// The gesture-button task end to end on a simulated mouse: the special-keys
// implementation diverts the button with raw pointer reports, a press, the simulated
// device's raw movement and the release come through the library and the feature's
// bridges to the main loop, the gesture-button action feeds the control's gesture handler,
// and its commands reach the recorders (desktop commands, overlay, settings).

#include <gtest/gtest.h>

#include <algorithm>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Simulator/SpecialKeysFeature.h"

namespace agent_testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kModelId = 0x24082;
constexpr std::uint32_t kUnitId = 0x0B1C2D3E;

plist::Dictionary gestureSettings(std::int32_t gestureTask) {
  return plist::Dictionary{
      {"controlIDPreferences",
       plist::Dictionary{{"0xc3", plist::Dictionary{{"currentAssignment", 156}, {"name", "Gesture"}}},
                         {"0x1c3", plist::Dictionary{{"currentAssignment", gestureTask}, {"name", "Gesture task"}}}}},
      {"ControlIDToGestureSettingsControlID", plist::Dictionary{{"0xc3", "0x1c3"}}},
      {"scrollDirectionNatural", false},
      {"trackingSpeed", 50},
      {"DPISwitchToggle", 0}};
}

class GestureButtonScenario : public AgentDeviceRig {
 protected:
  GestureButtonScenario() : AgentDeviceRig("gesture-button") {}
  void SetUp() override {
    AgentDeviceRig::SetUp();
    ActionInjector::setShared(nullptr);
    QBDeviceAgentServices::install(services);
    QBForegroundApplicationDetector::shared().setSource(source);
    auto ownedSink = std::make_unique<input::RecordingSink>();
    queue = std::make_unique<input::OutputQueue>(mainLoop, std::move(ownedSink));
    scope = std::make_unique<input::OutputQueue::SharedScope>(*queue);
    desktop = std::make_shared<gesturetest::RecordingDesktop>(journal);
    input::DesktopCommands::setShared(desktop);
    gestureServices = std::make_shared<gesturetest::RecordingServices>(journal);
    gestureServices->overlay = std::make_shared<gesturetest::RecordingOverlay>(journal);
    GestureServices::install(gestureServices);
  }
  void TearDown() override {
    manager.reset();
    AgentDeviceRig::TearDown();
    GestureServices::install(nullptr);
    input::DesktopCommands::setShared(nullptr);
    scope.reset();
    queue.reset();
    QBForegroundApplicationDetector::shared().stop();
    QBForegroundApplicationDetector::shared().setSource(nullptr);
  }
  void startManager() {
    QBDeviceIoManager::Configuration configuration;
    configuration.facade = &facade;
    configuration.persistentDataDirectory = dataDir + "/featurecache";
    userDefaults = std::make_unique<defaults::UserDefaults>("com.corvane.test", dataDir + "/defaults");
    configuration.userDefaults = userDefaults.get();
    configuration.ambrelFile = dataDir + "/none.plist";
    configuration.updatesFolder = dataDir + "/none";
    manager = QBDeviceIoManager::create(configuration);
  }
  Model mouse() {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = 0x4082;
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
  bool journalHas(const std::string& line) {
    return std::find(journal.lines.begin(), journal.lines.end(), line) != journal.lines.end();
  }
  QB1B04SpecialKeys* specialKeys() {
    auto objects = QBDravikDevice::allInstances();
    if (objects.empty()) return nullptr;
    auto* implementation =
        static_cast<QB1B04FeatureImplementation*>(objects.front()->getFeatureImplementationForFeatureID(0x1B04));
    return implementation ? implementation->specialKeys() : nullptr;
  }
  void connectWithGestureTask(std::int32_t task) {
    store(kModelId, kUnitId, gestureSettings(task));
    startManager();
    attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
    ASSERT_TRUE(runMainUntil([&] {
      return (keys->reporting(0xC3).reporting & sim::special_keys::kRawXY) != 0 && specialKeys() &&
             specialKeys()->configuration().gestureTaskForControl(0xC3) == task;
    }));
  }
  void pressAndMove(std::vector<std::pair<int, int>> moves) {
    send(keys->press(0xC3));
    ASSERT_TRUE(runMainUntil([&] { return specialKeys()->keys().isButtonPressed(0xC3); }));
    for (auto [x, y] : moves) send(keys->rawXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
  }

  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(
      std::vector<sim::SpecialKeyControl>{{0x00C3, 0x00A9, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY}});
  Model device = mouse();
  std::shared_ptr<RecordingAgentServices> services = std::make_shared<RecordingAgentServices>();
  std::shared_ptr<FakeForegroundSource> source = std::make_shared<FakeForegroundSource>();
  std::unique_ptr<defaults::UserDefaults> userDefaults;
  std::shared_ptr<QBDeviceIoManager> manager;
  std::unique_ptr<input::OutputQueue> queue;
  std::unique_ptr<input::OutputQueue::SharedScope> scope;
  gesturetest::Journal journal;
  std::shared_ptr<gesturetest::RecordingDesktop> desktop;
  std::shared_ptr<gesturetest::RecordingServices> gestureServices;
};

TEST_F(GestureButtonScenario, UpwardMovementOpensTheOverviewAndSidewaysSwitchesTheDesktop) {
  connectWithGestureTask(400);
  // The pointer report's vertical delta is turned: -60 is upwards.
  pressAndMove({{0, -60}, {0, -60}, {0, -60}});
  ASSERT_TRUE(runMainUntil([&] { return journalHas("desktop MissionControl"); }));
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC3); }));
  journal.take();
  mainLoop.advance(500ms);
  // Not natural: rightward movement is the desktop on the right.
  pressAndMove({{30, 0}, {30, 0}, {30, 0}});
  ASSERT_TRUE(runMainUntil([&] { return journalHas("desktop MoveToRightSpace"); }));
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC3); }));
}

TEST_F(GestureButtonScenario, PointerSpeedHandlerShowsTheOverlayAndSavesTheEditedSpeed) {
  connectWithGestureTask(253);
  pressAndMove({});
  mainLoop.advance(1100ms);
  ASSERT_TRUE(runMainUntil([&] { return journalHas("overlay adjustMasterDPI G:50"); }));
  send(keys->rawXY(110, 0));  // step 22 at speed 50: five steps up
  ASSERT_TRUE(runMainUntil([&] { return journalHas("overlay adjustMasterDPI G:55"); }));
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !services->callsStartingWith("notification 6").empty(); }));
  EXPECT_EQ(services->notificationData.back().getInteger("trackingSpeed"), 55);
  EXPECT_TRUE(journalHas("overlay release adjustMasterDPI"));
  auto objects = QBDravikDevice::allInstances();
  ASSERT_FALSE(objects.empty());
  const auto saved = objects.front()->getDeviceSettingsForAppPathForSettingsGroup("", "@actual");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->getInteger("trackingSpeed"), 55);
}

}  // namespace
}  // namespace agent_testing
