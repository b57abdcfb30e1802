// The Fn key of a keyboard linked with two mice, end to end on the simulator: the
// keyboard's Fn press switches both mice to their "Fn" settings group and diverts their
// virtual gesture buttons with raw movement forced on; a mouse button then runs its
// Fn-group task, and movement that locks on an axis presses the virtual gesture button.

#include <gtest/gtest.h>

#include <algorithm>

#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/InjectingDeviceRig.h"
#include "Mac/Daemon/devices/tests/FakeForegroundSource.h"
#include "Mac/Daemon/devices/tests/RecordingAgentServices.h"
#include "Mac/Daemon/gestures/FnKeyAction.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/RecordingSink.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/DivertedControlsFeature.h"

namespace agent_testing {
namespace {

using namespace std::chrono_literals;

// The settings below name these controls as text ("0x34", "0xba", "0x53", "0x56"), so a change
// here has to be made there as well.
constexpr std::uint16_t kFnKey = 0x34;
constexpr std::uint16_t kFunctionKey = 0xBA;
constexpr std::uint16_t kBack = 0x53;
constexpr std::uint16_t kForward = 0x56;
constexpr std::uint16_t kVirtualGestureButton = 0xD7;
// The exact reporting value expected of a mouse while its movement is watched; the tests compare
// for equality, and expect 0 when it is not.
constexpr std::uint8_t kForcedRawXY = sim::special_keys::kDiverted | sim::special_keys::kRawXY |
                                      sim::special_keys::kGestureBits;

plist::Dictionary assignment(std::int32_t task) { return plist::Dictionary{{"currentAssignment", task}}; }

// Back and forward run their tasks; the "Fn" group swaps them (back runs Forward).
plist::Dictionary mouseSettings(bool fnGestureOff = false) {
  // Task 59 shows up in the output as KEY_BACK and task 61 as KEY_FORWARD, so the key that a press
  // of back produces tells which group was in force.
  plist::Dictionary fnPreferences{{"0x53", assignment(61)}, {"0x56", assignment(59)}};
  // This entry in the Fn group switches the movement gesture off; the buttons of the group keep
  // their tasks.
  if (fnGestureOff) fnPreferences.set("0x4f4f", assignment(406));
  return plist::Dictionary{
      {"controlIDPreferences", plist::Dictionary{{"0x53", assignment(59)}, {"0x56", assignment(61)}}},
      {"currentSettingsGroup", ""},
      {"settingsGroups",
       plist::Dictionary{{"Fn", plist::Dictionary{{"settings", plist::Dictionary{{"controlIDPreferences", fnPreferences}}}}}}},
      {"scrollDirectionNatural", false}};
}

// Task 129 on control 0x34 is the Fn action, and fnAction() looks its handler up by that number.
plist::Dictionary keyboardSettings() {
  return plist::Dictionary{{"controlIDPreferences", plist::Dictionary{{"0x34", assignment(129)}, {"0xba", assignment(0)}}},
                           {"scrollDirectionNatural", false}};
}

// One simulated device and what is needed to find it again on the agent's side. The key state is
// shared with the device's feature, so a test can press controls through it and also read back
// what the agent set.
struct SimulatedUnit {
  std::uint16_t pid;
  std::uint32_t unitId;
  std::shared_ptr<sim::SpecialKeysState> keys;
  std::shared_ptr<sim::VextorDevice> device = std::make_shared<sim::VextorDevice>();
  std::size_t index = 0;  // among the simulated devices, in the order attached
  // The upper digits match the transport of 6 that build() writes into the identity, so pid 0xB015
  // gives 0x6B015. Settings are stored and device objects looked up under this id.
  std::uint32_t modelId() const { return 0x60000u | pid; }
};

// Runs a keyboard and two mice through the real device manager on simulated hardware. A test calls
// connectAll() first, then sends presses and movement as reports, and reads the result from the
// simulated key state, the device objects and the recorded output. The agent works on the loop, so
// the helpers wait for a visible effect before they return.
class FnKeyScenario : public InjectingDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override {
    return agent_testing::withGestureHandlers(tasks.wiring());
  }
  FnKeyScenario() : InjectingDeviceRig("fn-key") {}

  void build(SimulatedUnit& unit) {
    sim::FirmwareIdentity identity = sim::typicalFirmware();
    identity.pid1 = unit.pid;
    identity.transport = 6;
    identity.unitId = unit.unitId;
    unit.device->addFeature(sim::firmwareInfoFeature(std::make_shared<sim::FirmwareInfoState>(identity)));
    unit.device->addFeature(sim::specialKeysFeature(unit.keys));
  }

  // The keyboard and the two mice connected, their controls diverted from the settings.
  void connectAll(bool fnGestureOff = false) {
    // The settings go in before the manager starts, so they are in place when the devices appear.
    store(keyboard.modelId(), keyboard.unitId, keyboardSettings());
    for (SimulatedUnit* mouse : {&mouse1, &mouse2}) store(mouse->modelId(), mouse->unitId, mouseSettings(fnGestureOff));
    startManager();
    for (SimulatedUnit* unit : {&keyboard, &mouse1, &mouse2}) {
      build(*unit);
      // The position is taken before attaching, so it is the index the new device will get; the
      // keyboard is 0 and has the path /sim/usb-1.
      unit->index = simulated.size();
      attach(sim::usbDevice("/sim/usb-" + std::to_string(unit->index + 1), unit->pid), unit->device);
    }
    // Diversion shows that the settings have reached the hardware. The handlers are awaited too,
    // because the helpers below use the result of keysOf() without a null check.
    ASSERT_TRUE(runMainUntil([&] {
      return (keyboard.keys->reporting(kFnKey).reporting & sim::special_keys::kDiverted) &&
             (mouse1.keys->reporting(kBack).reporting & sim::special_keys::kDiverted) &&
             (mouse2.keys->reporting(kBack).reporting & sim::special_keys::kDiverted) && keysOf(keyboard) &&
             keysOf(mouse1) && keysOf(mouse2);
    }));
  }

  QBDravikDevice::Pointer objectOf(const SimulatedUnit& unit) {
    return liveObjects->withModelIdUnitIdOnBusType(unit.modelId(), unit.unitId, 0);
  }
  // Gives null while the device object, its 0x1B04 implementation or the special keys are not
  // there yet, which lets connectAll() poll it. The handler belongs to the implementation, so it
  // is looked up anew each time rather than kept.
  QB1B04KeyChangeHandler* keysOf(const SimulatedUnit& unit) {
    auto object = objectOf(unit);
    if (!object) return nullptr;
    auto* implementation =
        dynamic_cast<QB1B04FeatureImplementation*>(object->getFeatureImplementationForFeatureID(0x1B04));
    return implementation && implementation->specialKeys() ? &implementation->specialKeys()->keys() : nullptr;
  }
  std::string groupOf(const SimulatedUnit& unit) {
    auto stored = objectOf(unit)->storedSettings();
    // The mark "?" tells missing settings from the empty name, which is the ordinary group outside
    // Fn.
    return stored ? stored->getString("currentSettingsGroup") : "?";
  }

  void send(SimulatedUnit& unit, const std::vector<sim::SpecialKeysState::Notification>& notifications) {
    for (const auto& report : sim::specialKeysReports(*unit.device, notifications)) simulated.at(unit.index)->send(report);
  }
  // Returns once the agent has taken the press in, so a check that follows sees its effect and not
  // the state before it.
  void press(SimulatedUnit& unit, std::uint16_t control) {
    send(unit, unit.keys->press(control));
    ASSERT_TRUE(runMainUntil([&] { return keysOf(unit)->isButtonPressed(control); }));
  }
  void release(SimulatedUnit& unit, std::uint16_t control) {
    send(unit, unit.keys->release(control));
    ASSERT_TRUE(runMainUntil([&] { return !keysOf(unit)->isButtonPressed(control); }));
  }
  // Movement reports, each waited for until the Fn key's link has received it.
  void move(SimulatedUnit& unit, std::vector<std::pair<int, int>> moves) {
    for (auto [dx, dy] : moves) {
      const auto notifications = unit.keys->rawXY(static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy));
      // A mouse whose raw movement is not diverted produces no notifications, and waiting for them
      // would never succeed.
      ASSERT_FALSE(notifications.empty()) << "the mouse reports no raw movement";
      ASSERT_TRUE(fnAction());
      // The count is taken before sending, so the wait is for this report and not satisfied by an
      // earlier one.
      const std::size_t before = fnAction()->link().movementReportsReceived();
      send(unit, notifications);
      ASSERT_TRUE(runMainUntil([&] { return fnAction()->link().movementReportsReceived() > before; }));
    }
  }
  // Searches everything recorded since the test began. A line once seen stays seen, so waiting for
  // a key proves something only if it has not occurred before.
  bool sinkHas(const std::string& line) {
    const auto lines = sink->describe();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int sinkCount(const std::string& line) {
    const auto lines = sink->describe();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Null when the keyboard has no device object or when the handler of task 129 is of another
  // type. Like keysOf(), it is asked again at each use.
  const QBFnKeyAction* fnAction() {
    auto object = objectOf(keyboard);
    return object ? dynamic_cast<const QBFnKeyAction*>(object->hasStatefulActionHandlerForTask(129)) : nullptr;
  }

  // Each unit has a key state of its own, so diversion set on one mouse does not show on the
  // other.
  SimulatedUnit keyboard{0xB34D, 0x0C0FFEE1, std::make_shared<sim::SpecialKeysState>(sim::fnKeyboardControls())};
  SimulatedUnit mouse1{0xB015, 0x0C0FFEE2, std::make_shared<sim::SpecialKeysState>(sim::typicalMouseControls())};
  SimulatedUnit mouse2{0xB01B, 0x0C0FFEE3, std::make_shared<sim::SpecialKeysState>(sim::typicalMouseControls())};
  // The device objects' tasks, on the rig's queue.
  const agent_testing::RegistryTasks tasks{injectors, agent_testing::actionsWithGestures()};
};

TEST(FnKeyAcceleration, IsThePowerOfOnePointSixTruncatedWithTheSign) {
  // The fraction is cut toward zero: 10 to the power 1.6 is 39.8 and gives 39, and -10 gives -39,
  // not -40.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, -1}, {2, 3}, {10, 39}, {-10, -39}, {100, 1584}};
  for (auto [delta, expected] : cases) EXPECT_EQ(FnKeyLink::applyAcceleration(delta), expected) << delta;
}

TEST_F(FnKeyScenario, FnSwitchesBothMiceAndAButtonRunsItsFnGroupTask) {
  connectAll();
  ASSERT_EQ(groupOf(mouse1), "");
  press(keyboard, kFnKey);
  ASSERT_TRUE(fnAction());
  EXPECT_TRUE(fnAction()->virtualGestureButtonRequiredDivertState());
  for (SimulatedUnit* mouse : {&mouse1, &mouse2}) {
    EXPECT_EQ(groupOf(*mouse), "Fn");
    EXPECT_EQ(mouse->keys->reporting(kVirtualGestureButton).reporting, kForcedRawXY);
  }

  // Back runs its Fn-group task; forward pressed meanwhile runs nothing.
  press(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }));
  EXPECT_FALSE(sinkHas("kbd KEY_BACK 1"));
  // The button's mouse no longer diverts its movement.
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, 0);
  // Forward carries task 59 in the Fn group and would type KEY_BACK, so the absence of that key
  // shows that a second button is ignored while the first is held.
  press(mouse1, kForward);
  EXPECT_FALSE(sinkHas("kbd KEY_BACK 1"));
  release(mouse1, kForward);
  release(mouse1, kBack);
  EXPECT_EQ(sinkCount("kbd KEY_FORWARD 1"), 1);
  // Movement is diverted again after the last button is up, and the wait before a new gesture
  // starts here.
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, kForcedRawXY);

  // Within 0.75 s of the button's end movement starts nothing.
  mainLoop.advance(700ms);
  // Four reports add 4 x 39 = 156, which is enough to start a gesture at any other time, so the
  // waiting time alone keeps the button up.
  move(mouse1, {{10, 0}, {10, 0}, {10, 0}, {10, 0}});
  EXPECT_FALSE(keysOf(mouse1)->isButtonPressed(kVirtualGestureButton));

  // The wait is for the groups and not for the key, since returning both mice to their own
  // settings is the last visible effect of the release.
  send(keyboard, keyboard.keys->release(kFnKey));
  ASSERT_TRUE(runMainUntil([&] { return groupOf(mouse1).empty() && groupOf(mouse2).empty(); }));
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, 0);
  EXPECT_EQ(mouse2.keys->reporting(kVirtualGestureButton).reporting, 0);
  press(mouse1, kBack);
  // KEY_BACK appears here for the first time, so this press ran the task of the ordinary group.
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_BACK 1"); }));
  release(mouse1, kBack);
}

TEST_F(FnKeyScenario, MovementThatLocksOnAnAxisPressesTheVirtualGestureButtonOnce) {
  connectAll();
  press(keyboard, kFnKey);
  // Diagonal movement adds nothing.
  move(mouse1, {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}});
  EXPECT_FALSE(keysOf(mouse1)->isButtonPressed(kVirtualGestureButton));
  // Two reports of 10 add 78; a pause of 0.25 s starts anew, two more are 78 again.
  move(mouse1, {{10, 0}, {10, 0}});
  mainLoop.advance(250ms);
  // Without the new start the four reports would add up to 156 and press the button.
  move(mouse1, {{10, 0}, {10, 0}});
  EXPECT_FALSE(keysOf(mouse1)->isButtonPressed(kVirtualGestureButton));
  // Movement of the other mouse starts anew too.
  move(mouse2, {{0, -10}, {0, -10}});
  // The count begins at zero again after the other mouse has moved, so mouse 1 is back at 78 and
  // still short.
  move(mouse1, {{10, 0}, {10, 0}});
  EXPECT_FALSE(keysOf(mouse1)->isButtonPressed(kVirtualGestureButton));
  EXPECT_FALSE(keysOf(mouse2)->isButtonPressed(kVirtualGestureButton));
  // The third report of mouse 1 reaches 117: the gesture starts.
  move(mouse1, {{10, 0}});
  ASSERT_TRUE(runMainUntil([&] { return keysOf(mouse1)->isButtonPressed(kVirtualGestureButton); }));
  EXPECT_EQ(fnAction()->link().featureMode(), FnKeyLink::FnFeatureGesture);
  for (int i = 0; i < 7; ++i) send(mouse1, mouse1.keys->rawXY(10, 0));
  // Further movement belongs to the running gesture: the virtual button is still the one control
  // in the last key change.
  EXPECT_EQ(keysOf(mouse1)->lastKeyChangeControlIds(), std::vector<std::uint32_t>{kVirtualGestureButton});

  // Fn released during the gesture: the button is let go, the mouse back in its group.
  send(keyboard, keyboard.keys->release(kFnKey));
  ASSERT_TRUE(runMainUntil([&] { return !keysOf(mouse1)->isButtonPressed(kVirtualGestureButton); }));
  ASSERT_TRUE(runMainUntil([&] { return groupOf(mouse1).empty(); }));
}

TEST_F(FnKeyScenario, AKeyboardKeyHeldStopsTheGestureDetection) {
  connectAll();
  press(keyboard, kFnKey);
  press(keyboard, kFunctionKey);
  // move() waits for the link to receive these reports, so they do arrive; their 156 is
  // disregarded because a key is down.
  move(mouse1, {{10, 0}, {10, 0}, {10, 0}, {10, 0}});
  EXPECT_FALSE(keysOf(mouse1)->isButtonPressed(kVirtualGestureButton));
  release(keyboard, kFunctionKey);
  // Three reports, 117 in all, are enough again as soon as the key is up.
  move(mouse1, {{10, 0}, {10, 0}, {10, 0}});
  ASSERT_TRUE(runMainUntil([&] { return keysOf(mouse1)->isButtonPressed(kVirtualGestureButton); }));
  // A keyboard key during the gesture ends it; movement is watched again.
  press(keyboard, kFunctionKey);
  ASSERT_TRUE(runMainUntil([&] { return !keysOf(mouse1)->isButtonPressed(kVirtualGestureButton); }));
  // Ending the gesture returns the link to its waiting state with diversion still in force, so Fn
  // need not be pressed again for the next one.
  EXPECT_EQ(fnAction()->link().featureMode(), FnKeyLink::FNFeatureNotStarted);
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, kForcedRawXY);
}

TEST_F(FnKeyScenario, FnGestureSwitchedOffDivertsNoMovementButButtonsStillWork) {
  connectAll(true);
  press(keyboard, kFnKey);
  EXPECT_EQ(groupOf(mouse1), "Fn");
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, 0);
  // The mouse gives no movement reports at all in this state, which is why move() cannot be used
  // here.
  EXPECT_TRUE(mouse1.keys->rawXY(10, 0).empty());
  EXPECT_FALSE(fnAction()->virtualGestureButtonRequiredDivertState());
  press(mouse2, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }));
  release(mouse2, kBack);
}

TEST_F(FnKeyScenario, AButtonHeldAtTheFnPressDelaysTheFnGroupUntilItsRelease) {
  connectAll();
  press(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_BACK 1"); }));
  press(keyboard, kFnKey);
  // The held button keeps mouse 1 in the group its press began in, while mouse 2, with nothing
  // held, changes at once.
  EXPECT_EQ(groupOf(mouse1), "");
  EXPECT_EQ(groupOf(mouse2), "Fn");
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, 0);
  release(mouse1, kBack);
  // The release of the button, not another press of Fn, brings the delayed change of group.
  ASSERT_TRUE(runMainUntil([&] { return groupOf(mouse1) == "Fn"; }));
  EXPECT_EQ(mouse1.keys->reporting(kVirtualGestureButton).reporting, kForcedRawXY);
  press(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }));
  release(mouse1, kBack);
}

TEST_F(FnKeyScenario, FnReleasedDuringAnFnButtonLeavesTheMouseInItsFnGroupUntilTheButtonIsUp) {
  connectAll();
  press(keyboard, kFnKey);
  press(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_FORWARD 1"); }));
  send(keyboard, keyboard.keys->release(kFnKey));
  // Mouse 2 leaving the group shows that the release of Fn has been handled; without this wait the
  // next check could pass merely because nothing had happened yet.
  ASSERT_TRUE(runMainUntil([&] { return groupOf(mouse2).empty(); }));
  EXPECT_EQ(groupOf(mouse1), "Fn");
  release(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return groupOf(mouse1).empty(); }));
  // No receiver is left on the mouse: its next press runs its own task.
  press(mouse1, kBack);
  ASSERT_TRUE(runMainUntil([&] { return sinkHas("kbd KEY_BACK 1"); }));
  release(mouse1, kBack);
  // The delegate that took the button's events during Fn must be gone, or later presses would
  // still be sent to it.
  EXPECT_EQ(keysOf(mouse1)->keyEventsDelegate, nullptr);
}

}  // namespace
}  // namespace agent_testing
