#pragma once
// What an assignment popup asks of the page that opened it: the page's settings, which the
// popup changes in place (the chosen task goes into the control's entry), the report of a
// finished edit, and the request to close.

#include <cstdint>
#include <optional>

#include "Platform/plist/Value.h"

namespace prefpane {

class AssignmentPopupDelegate {
 public:
  virtual ~AssignmentPopupDelegate() = default;
  virtual plist::Dictionary& preferences() = 0;
  virtual void settingsUpdated() = 0;
  virtual void settingsUpdatedWithContext(std::int32_t context) = 0;
  virtual void settingsWillChangeForControlIdAndTaskId(std::int32_t /*controlId*/, std::int64_t /*taskId*/) {}
  // reason 1: a left click outside the popup; any other value: the Escape key.
  virtual void requestPopupClose(std::int32_t reason) = 0;
  // The popup's apply-to-all button (pages that show it).
  virtual void applyToAllClicked() {}
  virtual const std::optional<plist::Dictionary>& notificationSettings() const = 0;
  virtual void setNotificationSettings(std::optional<plist::Dictionary> settings) = 0;
};

}  // namespace prefpane
