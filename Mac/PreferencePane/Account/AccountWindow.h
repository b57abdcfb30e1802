#pragma once
// What the account controller and the pages of its sheet ask of the window that owns them:
// the footer's account controls (QBSSODelegate), the window's loop, notice queue and main
// window, the host application's defaults, the active device, the device page shown (whether
// there is one, and its window), and the profile button with its unverified badge. The shell implements it and
// hands itself to the account controller it makes.
//
// May call: nothing (an interface; the types it names are declared only).

#include <memory>

#include "Mac/PreferencePane/Account/QBSSO.h"

class CorvaneRoundedButtonView;
class QWidget;

namespace defaults {
class UserDefaults;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class ModalNotificationQueue;
struct PrefDeviceModel;

class AccountWindow : public QBSSODelegate {
 public:
  // The window's loop (null: none), its notice queue and its main window.
  virtual runloop::RunLoop* loop() const = 0;
  virtual ModalNotificationQueue& modalQueue() = 0;
  virtual QWidget* mainWindow() const = 0;
  // The host application's defaults (null: none).
  virtual defaults::UserDefaults* hostDefaults() const = 0;
  // The device the window shows (null: none), whether a device page is shown and the
  // window of that page (null: none).
  virtual std::shared_ptr<PrefDeviceModel> activeDevice() const = 0;
  virtual bool isPageShown() const = 0;
  virtual QWidget* pageWindow() const = 0;
  // The profile button (null: none yet) and its badge for an unverified account.
  virtual CorvaneRoundedButtonView* profileButton() const = 0;
  virtual void updateProfileUnverifiedBadge() = 0;

 protected:
  ~AccountWindow() override = default;
};

}  // namespace prefpane
