#pragma once
// What the backup pages ask of the window that shows the More Settings sheet: what it
// hands the sheet (MoreSettingsWindow), the signed-in look of its header and the profile
// button with its badge, the computer's identifier, the analytics object the window was
// handed and whether the window is still up. The
// shell implements it and hands itself to the backups page it makes, which hands it to its
// child pages and the restore sheet.
//
// May call: nothing (an interface; the types it names are declared only).

#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsWindow.h"

class CorvaneRoundedButtonView;

namespace corv {
class QBAnalytics;
}

namespace prefpane {

class BackupWindow : public MoreSettingsWindow {
 public:
  // The header as signed in or out, and the profile button's badge as the account asks.
  virtual void updateLoggedInUI(bool signedIn) = 0;
  virtual void updateBadge() = 0;
  // The profile button (null: none yet).
  virtual CorvaneRoundedButtonView* profileButton() const = 0;
  // This computer's identifier, as the backups name it (none: unknown).
  virtual std::optional<std::string> uniqueIdentifierForComputer() = 0;
  // True while the window is up; false, or gone, once it has begun to go: from then on the
  // pages ask it nothing.
  virtual std::weak_ptr<const bool> liveness() const = 0;

 protected:
  ~BackupWindow() = default;
};

}  // namespace prefpane
