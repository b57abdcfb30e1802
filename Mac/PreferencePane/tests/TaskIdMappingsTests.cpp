// The task-name mappings: the fixed table of 105 (task id, name key) pairs in both
// directions, its repeats, the device type's sensitivity name, and the window's lookup.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/tests/PaneOnFakeAgent.h"

namespace prefpane::testing {
namespace {

// Checks the table that turns task ids into name keys and back, first by itself and then through
// the window. A table is built for a device type, and the type affects only the name of task 601.
// The window keeps one generic table, so its lookup has to take the device type as an argument to
// name that task rightly.
TEST(TaskIdMappingsTable, HoldsEveryPairInBothDirectionsWithTheLaterRepeatWinning) {
  for (std::uint32_t type : {0u, 3u, 4u, 5u, 255u}) {
    SCOPED_TRACE(type);
    const TaskIdMappings table = TaskIdMappings::defaultsForDeviceType(type);
    // Repeats explain the smaller counts. Id 628 stands in two pairs, which leaves 105 - 1 = 104
    // ids. "Launchpad" stands in three, which leaves 105 - 2 = 103 names. Together they make the
    // 207 keys.
    EXPECT_EQ(table.pairCount(), 105u);
    EXPECT_EQ(table.names().size(), 104u) << "ids";
    EXPECT_EQ(table.ids().size(), 103u) << "name keys";
    EXPECT_EQ(table.keyCount(), 207u);
    EXPECT_EQ(table.taskIdForName("Launchpad"), 179);
    for (std::int64_t id : {110, 151, 179}) EXPECT_EQ(table.nameForTaskId(id), "Launchpad") << id;
    EXPECT_EQ(table.nameForTaskId(628), "WeChatEmoji");
    EXPECT_EQ(table.taskIdForName("EmojiWeChat"), 628);
    // Both spellings lead to 628, but the id leads back only to the later one, so a round trip
    // from "EmojiWeChat" ends at a different name.
    EXPECT_EQ(table.taskIdForName("WeChatEmoji"), 628);
    EXPECT_EQ(table.nameForTaskId(157), "Pivex") << "the first pair";
    EXPECT_EQ(table.nameForTaskId(240), "StandardPageDown") << "the last pair";
    EXPECT_EQ(table.taskIdForName("TaskNone"), 0);
    EXPECT_EQ(table.nameForTaskId(999), std::nullopt);
    EXPECT_EQ(table.taskIdForName("NoSuchTask"), std::nullopt);
  }
}

TEST(TaskIdMappingsTable, NamesTheSensitivityTaskByDeviceType) {
  struct Case {
    std::uint32_t type;
    const char* name;
    const char* absent;
  } cases[] = {{5, "TrackballSensitivity", "MouseSensitivity"},
               {3, "MouseSensitivity", "TrackballSensitivity"},
               {0, "MouseSensitivity", "TrackballSensitivity"},
               {255, "MouseSensitivity", "TrackballSensitivity"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TaskIdMappings table = TaskIdMappings::defaultsForDeviceType(c.type);
    EXPECT_EQ(table.nameForTaskId(601), c.name);
    EXPECT_EQ(table.taskIdForName(c.name), 601);
    EXPECT_EQ(table.taskIdForName(c.absent), std::nullopt);
  }
  EXPECT_NE(TaskIdMappings::defaultsForDeviceType(5), TaskIdMappings::defaultsForDeviceType(3));
  EXPECT_EQ(TaskIdMappings::defaultsForDeviceType(3), TaskIdMappings::defaultsForDeviceType(255));
}

using WindowTaskNames = PaneOnFakeAgent;

TEST_F(WindowTaskNames, TheWindowKeepsTheGenericTableAndNamesTask601PerDeviceType) {
  makePane();
  EXPECT_EQ(pane->mappingsTaskIdToTaskName, PrefsPane::defaultTaskIdMappings());
  EXPECT_EQ(pane->mappingsTaskIdToTaskName, TaskIdMappings::defaultsForDeviceType(255));
  // The kept table alone would answer "MouseSensitivity", being the one for type 255. The device
  // type has to override it for this task.
  EXPECT_EQ(pane->localizedTaskNameKeyForTaskIdForDeviceType(601, 5), "TrackballSensitivity");
  EXPECT_EQ(pane->localizedTaskNameKeyForTaskIdForDeviceType(601, 3), "MouseSensitivity");
  EXPECT_EQ(pane->localizedTaskNameKeyForTaskIdForDeviceType(601, 255), "MouseSensitivity");
  EXPECT_EQ(pane->localizedTaskNameKeyForTaskIdForDeviceType(10, 5), "Calculator");
  EXPECT_EQ(pane->localizedTaskNameKeyForTaskIdForDeviceType(9999, 3), std::nullopt);
}

}  // namespace
}  // namespace prefpane::testing
