// The gesture-button task end to end on a simulated mouse: the special-keys
// implementation diverts the button with raw pointer reports, a press, the simulated
// device's raw movement and the release come through the library and the feature's
// bridges to the main loop, the gesture-button action feeds the control's gesture handler,
// and its commands reach the recorders (desktop commands, overlay, settings).

#include <gtest/gtest.h>

#include <algorithm>

#include "Mac/Daemon/gestures/tests/BuiltInHandlerTable.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/InjectingDeviceRig.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "Mac/Daemon/gestures/QB6501FeatureImplementation.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/DivertedControlsFeature.h"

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

class GestureButtonScenario : public InjectingDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return agent_testing::gestureWiring(runner); }
  GestureButtonScenario() : InjectingDeviceRig("gesture-button") {}
  void SetUp() override {
    InjectingDeviceRig::SetUp();
    // The handlers' overlay is the plug-in host's their device objects were handed.
    pluginHost =
        std::make_shared<gesturetest::OverlayPluginHost>(std::make_shared<gesturetest::RecordingOverlay>(journal));
  }
  Model mouse(bool gestureFeature = false) {
    Model model;
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = 0x4082;
    identity.transport = 2;
    identity.unitId = kUnitId;
    model.firmware = std::make_shared<sim::FirmwareInfoState>(identity);
    model.device->addFeature(sim::firmwareInfoFeature(model.firmware));
    if (gestureFeature) {
      model.device->addFeature(sim::deviceNameTypeFeature("Corvane made-up mouse", 3));
      model.device->addFeature(sim::gesturesFeature(gestures));
    } else {
      model.device->addFeature(sim::specialKeysFeature(keys));
    }
    return model;
  }
  void send(const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (const auto& report : sim::specialKeysReports(*device.device, notifications)) simulated.back()->send(report);
  }
  bool sinkHas(const std::string& prefix) {
    for (const auto& line : sink->describe()) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  bool journalHas(const std::string& line) {
    return std::find(journal.lines.begin(), journal.lines.end(), line) != journal.lines.end();
  }
  QB1B04DivertedControls* specialKeys() {
    auto objects = liveObjects->all();
    if (objects.empty()) return nullptr;
    auto* implementation =
        static_cast<QB1B04FeatureImplementation*>(objects.front()->getFeatureImplementationForFeatureID(0x1B04));
    return implementation ? implementation->specialKeys() : nullptr;
  }
  void connectWithGestureTask(std::int32_t task) {
    device = mouse();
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

  // A gesture-button mouse: gestures 44, 46 (thumbwheel), 85 and 10082 (the middle
  // button), divert indexes 0-3 of 4 bits, each with period, dx and dy of 8 bits, 8 ms
  // period units, a thumbwheel resolution of 24.
  std::shared_ptr<sim::Guarded<sim::GesturesState>> gestures = [] {
    sim::GesturesState s;
    s.descriptor = {0x4101, 0x0400,                  // spec 0: divert-index width
                    0x4302, 0x4203, 0x122C,          // 1, 2: gesture 44's widths and period
                    0x4302, 0x4204, 0x4203, 0x122E,  // 3-5: the thumbwheel's widths, resolution, period
                    0x1255,                          // gesture 85
                    0x4302, 0x4203, 0x0227, 0x1262}; // 6, 7: gesture 10082
    s.specs = {{4}, {8, 8, 8}, {0x1F, 0x40}, {8, 8, 8}, {0x00, 0x18}, {0x1F, 0x40}, {8, 8, 8}, {0x1F, 0x40}};
    return std::make_shared<sim::Guarded<sim::GesturesState>>(std::move(s));
  }();
  void gesture(unsigned divertIndex, int type, int dx, int dy) {
    const sim::Bytes packet =
        sim::GesturePacket(static_cast<uint8_t>(type)).bits(divertIndex, 4).bits(1, 8).bits(dx, 8).bits(dy, 8).bytes();
    simulated.back()->send(device.device->makeReport(device.device->indexOf(sim::kFeatureGestures), 0, packet));
  }
  QB6501GestureButton* gestureButton() {
    auto objects = liveObjects->all();
    if (objects.empty()) return nullptr;
    auto* implementation =
        dynamic_cast<QB6501FeatureImplementation*>(objects.front()->getFeatureImplementationForFeatureID(0x6501));
    return implementation ? implementation->gestureButton() : nullptr;
  }
  std::shared_ptr<sim::SpecialKeysState> keys = std::make_shared<sim::SpecialKeysState>(
      std::vector<sim::SpecialKeyControl>{{0x00C3, 0x00A9, 0x31, 0, 1, 0x03, sim::special_keys::kCanRawXY}});
  Model device;
  gesturetest::Journal journal;
  gesturetest::RecordingDesktop desktop{journal};
  // The device objects' tasks, with the desktop commands above, on the rig's queue.
  agent_testing::TestActionContext<QueuedActionInjector> tasks{desktop, injectors};
  const RegistryTaskRunner runner{agent_testing::actionsWithGestures(), tasks.actions};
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

// The special keys are made with the tasks' runner and a maker of their gesture handlers
// that counts what it makes; nothing is installed into them after they are made. The device
// objects themselves are handed a runner that runs no tasks.
class GestureButtonHandedHandlers : public GestureButtonScenario {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    auto handlers = DivertedControlGestureHandlers::maker(agent_testing::builtInHandlerTable());
    agent_testing::TestObjectExtras extras;
    extras.featureClasses = &agent_testing::featureTableWithGestures();
    extras.implementationMakers[QB1B04FeatureImplementation::kFeatureID] =
        QB1B04FeatureImplementation::maker({runner,
                                            [this, handlers](QB1B04FeatureImplementation& keys) {
                                              madeFor.push_back(&keys);
                                              return handlers(keys);
                                            },
                                            nullptr});
    return extras;
  }
  mutable std::vector<const QB1B04FeatureImplementation*> madeFor;
};

// The gesture of a held gesture-button control runs through the handlers the special keys
// made, once, with the maker they were made with, and posts through the actions of the
// runner they were made with.
TEST_F(GestureButtonHandedHandlers, TheSpecialKeysRunAGestureWithTheHandlersOfTheMakerTheyWereMadeWith) {
  connectWithGestureTask(400);
  auto objects = liveObjects->all();
  ASSERT_EQ(objects.size(), 1u);
  const auto* keysOfTheDevice =
      dynamic_cast<QB1B04FeatureImplementation*>(objects.front()->getFeatureImplementationForFeatureID(0x1B04));
  EXPECT_EQ(madeFor, (std::vector<const QB1B04FeatureImplementation*>{keysOfTheDevice}));
  pressAndMove({{0, -60}, {0, -60}, {0, -60}});
  ASSERT_TRUE(runMainUntil([&] { return journalHas("desktop MissionControl"); }));
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC3); }));
  EXPECT_EQ(madeFor.size(), 1u);
}

// Made without a maker of gesture handlers, the special keys divert the control and run
// its gesture-button task, but no gesture comes of its movement.
class GestureButtonWithoutHandlers : public GestureButtonScenario {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return withDivertedControls(taskRegistryWiring(runner));
  }
};

TEST_F(GestureButtonWithoutHandlers, TheSpecialKeysMadeWithoutGestureHandlersRunNoGesture) {
  connectWithGestureTask(400);
  pressAndMove({{0, -60}, {0, -60}, {0, -60}});
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !specialKeys()->keys().isButtonPressed(0xC3); }));
  mainLoop.advance(500ms);
  EXPECT_FALSE(journalHas("desktop MissionControl"));
}

TEST_F(GestureButtonScenario, PointerSpeedHandlerShowsTheOverlayAndSavesTheEditedSpeed) {
  connectWithGestureTask(253);
  pressAndMove({});
  mainLoop.advance(1100ms);
  ASSERT_TRUE(runMainUntil([&] { return journalHas("overlay shown adjustMasterDPI G:50"); }));
  send(keys->rawXY(110, 0));  // step 22 at speed 50: five steps up
  ASSERT_TRUE(runMainUntil([&] { return journalHas("overlay adjustMasterDPI G:55"); }));
  send(keys->release(0xC3));
  ASSERT_TRUE(runMainUntil([&] { return !services->callsStartingWith("notification 6").empty(); }));
  EXPECT_EQ(services->notificationData.back().getInteger("trackingSpeed"), 55);
  EXPECT_TRUE(journalHas("overlay release adjustMasterDPI"));
  auto objects = liveObjects->all();
  ASSERT_FALSE(objects.empty());
  const auto saved = objects.front()->getDeviceSettingsForAppPathForSettingsGroup("", "@actual");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->getInteger("trackingSpeed"), 55);
}

// The gesture feature's defaults for a gesture-button mouse: the middle button's gesture
// with the navigation handler, the thumbwheel with horizontal scrolling.
plist::Dictionary gestureFeatureSettings() {
  return plist::Dictionary{
      {"controlIDPreferences",
       plist::Dictionary{
           {"0x52", plist::Dictionary{{"currentAssignment", 156},
                                      {"name", "Middle"},
                                      {"assignments", plist::Dictionary{{"0x9c", plist::Dictionary{}}}}}},
           {"0x2762", plist::Dictionary{{"currentAssignment", 400},
                                        {"sourceControlID", 0x52},
                                        {"gestureID", 10082},
                                        {"name", "Middle gesture"}}},
           {"0xff01", plist::Dictionary{{"currentAssignment", 405}, {"name", "ThumbWheel"}}}}},
      {"scrollDirectionNatural", false},
      {"horizontalDirectionNatural", false},
      {"thumbwheelSensitivity", 30}};
}

TEST_F(GestureButtonScenario, GestureFeatureMouseTurnsItsGesturesIntoCommands) {
  device = mouse(true);
  store(kModelId, kUnitId, gestureFeatureSettings());
  startManager();
  attach(sim::usbDevice("/sim/usb-1", 0x4082), device.device);
  // The always-diverted gestures are diverted at the connection.
  ASSERT_TRUE(runMainUntil([&] { return gestureButton() && gestureButton()->divertCache().size() >= 3; }));
  EXPECT_EQ(gestureButton()->thumbwheelResolution(), 24);
  EXPECT_EQ(gestureButton()->periodUnitMs(), 8);

  // The middle button's gesture needs its task type: the button is remapped to the
  // gesture control. A settings pass with it diverts gesture 10082.
  auto objects = liveObjects->all();
  ASSERT_FALSE(objects.empty());
  objects.front()->deviceProperties().set(
      "buttonTaskAssignments", plist::Dictionary{{"0x9c", plist::Dictionary{{"type", "remap"}}}});
  plist::Dictionary settings = gestureFeatureSettings();
  settings.set("thumbwheelSensitivity", 31);
  store(kModelId, kUnitId, settings);
  objects.front()->agentServices().completeDravikDeviceConfigurationContext(*objects.front(), 3);
  ASSERT_TRUE(runMainUntil([&] { return gestureButton()->handlerForGestureId(10082) != nullptr; }));
  ASSERT_TRUE(runMainUntil([&] { return gestureButton()->divertCache().count(3) && gestureButton()->divertCache().at(3); }));

  // Upwards: the overview.
  gesture(3, 1, 0, 0);
  gesture(3, 2, 0, 60);
  gesture(3, 2, 0, 60);
  gesture(3, 2, 0, 60);
  ASSERT_TRUE(runMainUntil([&] { return journalHas("desktop MissionControl"); }));
  gesture(3, 3, 0, 0);

  // With the media handler, a rightward flick is the next track.
  auto useHandler = [&](int handler, plist::Dictionary extra) {
    plist::Dictionary next = gestureFeatureSettings();
    plist::Dictionary preferences = *next.getDict("controlIDPreferences");
    plist::Dictionary entry = *preferences.getDict("0x2762");
    entry.set("currentAssignment", handler);
    for (const auto& [key, value] : extra) entry.set(key, value);
    preferences.set("0x2762", entry);
    next.set("controlIDPreferences", preferences);
    store(kModelId, kUnitId, next);
    objects.front()->agentServices().completeDravikDeviceConfigurationContext(*objects.front(), 3);
    mainLoop.runUntilIdle();
  };
  useHandler(401, {});
  mainLoop.advance(500ms);
  gesture(3, 1, 0, 0);
  for (int i = 0; i < 3; ++i) gesture(3, 2, 30, 0);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_NEXTSONG 1"); }));
  gesture(3, 3, 0, 0);

  // The custom handler types the keystroke of the direction (Ctrl+T to the right).
  const plist::Dictionary right{
      {"currentAssignment", 73},
      {"assignmentData",
       plist::Dictionary{{"0x49", plist::Dictionary{{"keystroke", 23}, {"modifiers", plist::Value::array({224})}}}}}};
  useHandler(500, plist::Dictionary{
                      {"assignments", plist::Dictionary{{"0x1f4", plist::Dictionary{{"currentAssignments",
                                                                                     plist::Dictionary{{"right", right}}}}}}}});
  gesture(3, 1, 0, 0);
  for (int i = 0; i < 3; ++i) gesture(3, 2, 30, 0);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_T 1"); }));
  gesture(3, 3, 0, 0);
  ASSERT_TRUE(runMainUntil([&] {
    mainLoop.advance(20ms);
    return sinkHas("kbd KEY_LEFTCTRL 0");
  }));

  // The thumbwheel scrolls sideways.
  gesture(1, 1, 0, 0);
  for (int i = 0; i < 4; ++i) gesture(1, 2, 20, 0);
  // The scroll engine paces its steps on the main loop's clock.
  ASSERT_TRUE(runMainUntil([&] {
    mainLoop.advance(17ms);
    return sinkHas("ptr REL_HWHEEL_HI_RES");
  }));
  gesture(1, 3, 0, 0);
  mainLoop.advance(600ms);
}

}  // namespace
}  // namespace agent_testing
