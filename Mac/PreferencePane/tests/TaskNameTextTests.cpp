// The names the pages show for tasks (hover labels, assignment labels) are the window's texts
// in the user's language, never the task's key.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"

namespace prefpane::testing {
namespace {

struct TaskNameCase {
  std::int64_t task;
  const char* english;
  const char* japanese;
};
const TaskNameCase kTaskNames[] = {
    {58, "Middle Button", "中央ボタン"},
    {221, "Emoji Menu", "絵文字メニュー"},
};

TEST(TaskNameTexts, AreTheWindowsTextsInTheUsersLanguage) {
  for (const TaskNameCase& row : kTaskNames) {
    SCOPED_TRACE(row.task);
    {
      BuildWindowTexts english("en_US");
      EXPECT_EQ(SlidingTabBaseViewController::localizedTaskName(english.resources(), nullptr, *installedControlTexts(), row.task, kGenericDeviceType), row.english);
    }
    {
      BuildWindowTexts japanese("ja_JP");
      EXPECT_EQ(SlidingTabBaseViewController::localizedTaskName(japanese.resources(), nullptr, *installedControlTexts(), row.task, kGenericDeviceType), row.japanese);
    }
  }
}

}  // namespace
}  // namespace prefpane::testing
