#include <gtest/gtest.h>

#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/RegistryTaskRunner.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/GestureActionClasses.h"
#include "Mac/Daemon/gestures/PointerSpeedActions.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace gesturetest {
namespace {

using PointerSpeedActions = GestureRig;

TEST_F(PointerSpeedActions, SwitchGoesToTheCustomSpeedAndBack) {
  device.settings = plist::Dictionary{{"trackingSpeed", 40}, {"DPISwitchToggle", 0}};
  const AssignmentData data = plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 70}});
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output(), (Lines{"update current settings", "apply configuration 3",
                             "notify 6 trackingSpeed=70 DPISwitchToggle=1"}));
  EXPECT_EQ(device.settings->getInteger("DPISwitchAlternateValue"), 70);
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output(), (Lines{"update current settings", "apply configuration 3",
                             "notify 6 trackingSpeed=40 DPISwitchToggle=0"}));
  EXPECT_EQ(device.settings->getInteger("DPISwitchToggle", -1), 0);
  EXPECT_FALSE(switchPointerSpeed(device, {}, 0x52, false));
  EXPECT_TRUE(output().empty());
}

TEST_F(PointerSpeedActions, PrecisionModeNotifiesTheTrackingSpeed) {
  device.settings = plist::Dictionary{{"trackingSpeed", 40}, {"DPISwitchToggle", 0}, {"DPISwitchAlternateValue", 9}};
  const AssignmentData data = plist::Dictionary{};
  for (int toggle : {1, 0}) {
    EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, true));
    EXPECT_EQ(output().back(), "notify 6 trackingSpeed=40 DPISwitchToggle=" + std::to_string(toggle));
    EXPECT_TRUE(device.settings->getBool("DPISwitchPrecisionMode"));
    EXPECT_EQ(device.settings->getInteger("DPISwitchAlternateValue"), 9);
  }
}

// Nothing stored for the speed: the speed in force is the normal one the settings window
// shows, for the precision switch and for the switch back from the custom speed.
TEST_F(PointerSpeedActions, NothingStoredSwitchesFromAndBackToTheNormalSpeed) {
  device.settings = plist::Dictionary{{"DPISwitchToggle", 0}};
  EXPECT_TRUE(switchPointerSpeed(device, plist::Dictionary{}, 0x52, true));
  EXPECT_EQ(output().back(), "notify 6 trackingSpeed=50 DPISwitchToggle=1");
  device.settings = plist::Dictionary{{"DPISwitchToggle", 1}};
  const AssignmentData data = plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 70}});
  EXPECT_TRUE(switchPointerSpeed(device, data, 0x52, false));
  EXPECT_EQ(output().back(), "notify 6 trackingSpeed=50 DPISwitchToggle=0");
}

// The toggle writes the other mode to the wheel and stores it once the wheel took it,
// without applying the configuration again; a mode that cannot be read or is neither free
// spin nor ratchet, and a write the wheel refuses, leave the stored mode as it was (-1:
// none stored).
TEST_F(PointerSpeedActions, WheelModeToggle) {
  struct Row {
    std::optional<int> current;
    bool refuses;
    Lines expected;
    int stored;
  };
  const Row rows[] = {
      {2, false, {"write wheel mode 1", "update current settings"}, 1},
      {1, false, {"write wheel mode 2", "update current settings"}, 2},
      {1, true, {"write wheel mode 2"}, -1},
      {5, false, {"update current settings"}, 0},  // no mode to switch from: 0, nothing sent
      {0, false, {"update current settings"}, 0},  // a mouse without a Pivex wheel
      {std::nullopt, false, {}, -1},               // the wheel did not answer: nothing stored
  };
  const std::shared_ptr<GestureDevice> toggled(&device, [](GestureDevice*) {});
  for (const Row& row : rows) {
    device.settings = plist::Dictionary{};
    device.wheelMode = row.current;
    device.wheelRefusesWrites = row.refuses;
    toggleWheelMode(toggled, plist::Dictionary{});
    EXPECT_EQ(output(), row.expected);
    EXPECT_EQ(device.settings->getInteger("pivexButtonWheelMode", -1), row.stored);
  }
  toggleWheelMode(toggled, {});
  EXPECT_TRUE(output().empty());
}

// The wheel-mode toggle and the precision mode take no parameters: their default data is an
// empty dictionary (not none, which makes a press be ignored) in each form the tables ask
// for, and the mouse's default data carries the precision mode's.
TEST(PointerSpeedActionDefaults, WheelModeAndPrecisionModeDefaultToAnEmptyDictionary) {
  const QBActionRegistry registry = QBActionRegistry::ofTables({&pointerSpeedActionClasses()});
  const plist::Value empty = plist::Dictionary{};
  for (std::int32_t task : {157, 196}) {
    SCOPED_TRACE(task);
    const QBActionClass* actionClass = registry.actionClassForTask(task);
    ASSERT_NE(actionClass, nullptr);
    EXPECT_EQ(actionClass->defaultAssignmentDataForTask(task), empty);
    EXPECT_EQ(actionClass->defaultAssignmentDataForTaskDevice(task, nullptr), empty);
    EXPECT_EQ(actionClass->defaultAssignmentDataForDirection(plist::Value("left")), empty);
    EXPECT_EQ(actionClass->defaultAssignmentDataForDirectionDevice(plist::Value("up"), nullptr), empty);
  }

  agent_testing::TestActionContext<> context;
  const RegistryTaskRunner runner(registry, context.actions);
  const agent_testing::TemporarySettingsStore settings;
  auto device = QBDravikDevice::initWithPidUnitId(
      0x6B01D, 1, agent_testing::testWiring(*settings, agent_testing::taskRegistryWiring(runner)));
  const plist::Value data = QB1B04AssignmentTables::mouseAssignmentsData(device.get());
  ASSERT_NE(data.get("0xc4"), nullptr);
  EXPECT_EQ(*data.get("0xc4"), empty);
  EXPECT_EQ(*data.get("0x259"), plist::Value::dict({{"name", "mouseSensitivity"}, {"custom", 50}}));
  const plist::Value button = QB1B04AssignmentTables::mouseAssignmentsDataForDirection("button", device.get());
  const plist::Value* direction = button.get("assignmentData");
  ASSERT_NE(direction, nullptr);
  ASSERT_NE(direction->get("0xc4"), nullptr);
  EXPECT_EQ(*direction->get("0xc4"), empty);
}

}  // namespace
}  // namespace gesturetest
