// The task type table, the assignment lists and the default assignment data.

#include <gtest/gtest.h>

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/actions/tests/TestActionContext.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace {

using plist::Value;
using Tables = QB1B04AssignmentTables;

// Compares two variants of the task table, which are equal in size and differ here at 0x9c:
// diverted in the first, remapped to control 195 (0xC3) in the second.
TEST(AssignmentTables, TaskTypeTableOfBothGestureButtonKinds) {
  const Value table1B04 = Tables::dictionaryTaskIdToTaskTypeWith1B04Gestures();
  const Value table6501 = Tables::dictionaryTaskIdToLocalizedKeyWith6501Gestures();
  EXPECT_EQ(table1B04.size(), 74u);
  EXPECT_EQ(table6501.size(), 74u);
  EXPECT_EQ(*table1B04.get("0x9c"), Value::dict({{"type", "divert"}}));
  EXPECT_EQ(*table6501.get("0x9c"), Value::dict({{"type", "remap"}, {"targetControlID", 195}}));
  // Keys are task ids in hexadecimal: 0x9d is 157, 0x259 is 601, 0x12d is 301. The rows are looked
  // up in the first table only.
  struct Row {
    const char* key;
    Value entry;
  } rows[] = {
      {"0x9d", Value::dict({{"type", "remap"}, {"targetControlID", 0xC4}})},
      {"0x3a", Value::dict({{"type", "remap"}, {"targetControlID", 0x52}})},
      {"0xd5", Value::dict({{"type", "remap"}, {"targetControlID", 0x100}})},
      {"0x259", Value::dict({{"type", "divert"}, {"rawXY", 1}})},
      {"0x26f", Value::dict({{"type", "divert"}, {"rawXY", 1}})},
      {"0x12d", Value::dict({{"type", "gesture"}})},
      {"0x1f5", Value::dict({{"type", "gesture"}})},
      {"0x00", Value::dict({{"type", "divert"}})},
      {"0x7d1", Value::dict({{"type", "divert"}})},
  };
  for (const Row& row : rows) {
    // get() gives null for an absent key, so the ASSERT ends the test before the next line
    // dereferences it.
    ASSERT_NE(table1B04.get(row.key), nullptr) << row.key;
    EXPECT_EQ(*table1B04.get(row.key), row.entry) << row.key;
  }
  EXPECT_EQ(table1B04.get("0x271"), nullptr);  // 625 has no entry
}

// Removing 157 (0x9d) and 5 from the 74 entries leaves 72, and adding 0x9d back with another type
// makes 73. Were the removal last, the added entry would be gone too and the size would be 72.
TEST(AssignmentTables, RemovalsComeBeforeAdditions) {
  const Value table = Tables::dictionaryTaskIdToTaskTypeWith1B04GesturesWithAdditionalTasksWithRemovedTasks(
      Value::dict({{"0x9d", Value::dict({{"type", "divert"}})}}), Value::array({157, 5}));
  EXPECT_EQ(*table.get("0x9d"), Value::dict({{"type", "divert"}}));
  EXPECT_EQ(table.get("0x05"), nullptr);
  EXPECT_EQ(table.size(), 73u);
}

// Task 73 (0x49) is both the default and the first recommended task, so its entry has both marks.
// Task 5 is recommended and excluded at once, and the exclusion wins.
TEST(AssignmentTables, AssignmentList) {
  const Value list = Tables::mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasks(73, {73, 5}, {5});
  EXPECT_EQ(*list.get("0x49"), Value::dict({{"recommendedPriority", 1}, {"default", true}}));
  EXPECT_EQ(list.get("0x05"), nullptr);
  EXPECT_EQ(*list.get("0x00"), Value::dict({{"last", true}}));
  EXPECT_EQ(*list.get("0x25e"), Value::dict({}));
  EXPECT_EQ(list.size(), 37u);

  // An excluded default task still gets its default entry; an addition replaces task 0's.
  const Value other = Tables::mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasksWithAdditionalTasks(
      5, {}, {5}, Value::dict({{"0x00", Value::dict({})}}));
  EXPECT_EQ(*other.get("0x05"), Value::dict({{"default", true}}));
  EXPECT_EQ(*other.get("0x00"), Value::dict({}));
}

constexpr std::uint32_t kMouse = 0x6B01B;

// Looks up the default data by task id, 0x49 being task 73 and 0x25d task 605; each entry carries
// the name of its action.
TEST(AssignmentTables, DefaultAssignmentDataOfTheRegisteredActions) {
  const agent_testing::TemporarySettingsStore settings;
  auto device = QBDravikDevice::initWithPidUnitId(kMouse, 1, agent_testing::taskRegistryDeviceWiring(*settings));
  const Value data = Tables::mouseAssignmentsData(device.get());
  ASSERT_NE(data.get("0x49"), nullptr);
  EXPECT_EQ(*data.get("0x49"), Value::dict({{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}}));
  ASSERT_NE(data.get("0x25d"), nullptr);
  EXPECT_EQ(*data.get("0x25d"), Value::dict({{"click", 0}, {"name", "click"}}));
  // The direction variant wraps the data together with a currentAssignment of 0. The click entry
  // gains the direction, while the modifiers entry at 0x25c stays without one.
  const Value left = Tables::mouseAssignmentsDataForDirection("left", device.get());
  EXPECT_EQ(*left.get("currentAssignment"), Value(0));
  ASSERT_NE(left.get("assignmentData")->get("0x25d"), nullptr);
  EXPECT_EQ(*left.get("assignmentData")->get("0x25d"),
            Value::dict({{"name", "click"}, {"click", 0}, {"direction", "left"}}));
  EXPECT_EQ(*left.get("assignmentData")->get("0x25c"), Value::dict({{"modifiers", plist::Array{}}, {"name", "modifiers"}}));
  EXPECT_NE(Tables::keyboardDev652FAssignmentsData(device.get()).get("0x25c"), nullptr);
}

// The data comes from the classes of the registry the device object was handed, and of no
// other: a device whose runner holds one class gets that class's data only.
TEST(AssignmentTables, DefaultAssignmentDataComesFromTheDevicesOwnRegistry) {
  // This registry holds one class, the one the shared test registry has for task 605 (0x25d), so
  // 0x49 must be missing and both tables have just one entry.
  QBActionRegistry clickOnly;
  clickOnly.registerActionClassForTask(*agent_testing::registeredActions().actionClassForTask(605), 605);
  agent_testing::TestActionContext<QueuedActionInjector> own;
  // The runner is built over clickOnly and own.actions, so both are declared before it and outlive
  // it, as the runner outlives the device.
  const RegistryTaskRunner runner(clickOnly, own.actions);
  const agent_testing::TemporarySettingsStore settings;
  auto device = QBDravikDevice::initWithPidUnitId(
      kMouse, 1, agent_testing::testWiring(*settings, agent_testing::taskRegistryWiring(runner)));

  const Value data = Tables::mouseAssignmentsData(device.get());
  ASSERT_NE(data.get("0x25d"), nullptr);
  EXPECT_EQ(*data.get("0x25d"), Value::dict({{"click", 0}, {"name", "click"}}));
  EXPECT_EQ(data.get("0x49"), nullptr);
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(Tables::keyboardDev652FAssignmentsData(device.get()).size(), 1u);
}

}  // namespace
