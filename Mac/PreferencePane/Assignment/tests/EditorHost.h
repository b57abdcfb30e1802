#pragma once
// An option editor's host for the editors' tests: the task data of one control in a
// settings dictionary, made from a table of defaults when first read, a count of the
// editor's reports, the notice it describes (none unless set) and the window it has (none
// unless set), and a manual loop on a fake clock to hand the editors as the window's loop.

#include <map>

#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerDelegate.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindowHandle.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane::testing {

class EditorHost final : public AssignmentOptionsControllerDelegate {
 public:
  plist::Dictionary& preferences() override { return settings; }
  std::optional<plist::Value> readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
      std::int32_t taskId, const std::string& key, bool& updated) override {
    plist::Dictionary& data = dataOf(taskId, &updated);
    const plist::Value* value = data.get(key);
    return value ? std::optional<plist::Value>(*value) : std::nullopt;
  }
  void setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId, const std::string& key,
                                                                  plist::Value value) override {
    dataOf(taskId, nullptr).set(key, std::move(value));
  }
  void settingsUpdated() override { ++updates; }
  void setModal(bool modal) override { modals.push_back(modal); }
  std::optional<plist::Dictionary> notificationDialogSettingsForReason(std::uint32_t) override { return notice; }
  AssignmentWindow* window() const override { return shownBy.get(); }

  // The stored data of a task.
  plist::Dictionary& dataOf(std::int32_t taskId, bool* updated) {
    plist::Value& section = settings["assignmentData"];
    if (!section.isDict()) section = plist::Dictionary();
    const std::string key = taskKeyOfTaskId(taskId);
    if (!section.asDict()->contains(key)) {
      section.set(key, defaults.count(taskId) ? defaults[taskId] : plist::Dictionary());
      if (updated) *updated = true;
    }
    return *section.get(key)->asDict();
  }

  runloop::ManualRunLoop loop;
  plist::Dictionary settings;
  std::map<std::int32_t, plist::Dictionary> defaults;
  int updates = 0;
  std::vector<bool> modals;
  std::optional<plist::Dictionary> notice;
  AssignmentWindowHandle shownBy;
};

}  // namespace prefpane::testing
