#pragma once
// What an option editor may ask of its host (the assignment popup, the Fn gesture popup,
// the custom gesture editor): the edited settings, one key of its task's assignment data
// (created from the agent's defaults when the control has none for the task), the report
// of a change, the modal mode while it shows a notice, the host's task list, and the window
// that shows the host (the one the page handed the popup, while it is up).

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class AssignmentWindow;

class AssignmentOptionsControllerDelegate {
 public:
  virtual ~AssignmentOptionsControllerDelegate() = default;
  virtual plist::Dictionary& preferences() = 0;
  // The key's value in the task's data of the edited control; `settingsUpdated` becomes
  // true when the data had to be created first (it is never set false).
  virtual std::optional<plist::Value> readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(
      std::int32_t taskId, const std::string& key, bool& settingsUpdated) = 0;
  virtual void setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(std::int32_t taskId, const std::string& key,
                                                                          plist::Value value) = 0;
  virtual void settingsUpdated() = 0;
  virtual void settingsUpdatedWithContext(std::int32_t /*context*/) { settingsUpdated(); }
  virtual void setModal(bool modal) = 0;
  virtual void enableAssignmentRadios(bool /*enabled*/) {}
  // The settings of a notice shown for an editor; nullopt shows nothing.
  virtual std::optional<plist::Dictionary> notificationDialogSettingsForReason(std::uint32_t /*reason*/) {
    return std::nullopt;
  }
  // The window while it is up; null without one (a host made alone, as tests do) or once it
  // has begun to go. Asked anew at each use, never kept.
  virtual AssignmentWindow* window() const { return nullptr; }
};

}  // namespace prefpane
