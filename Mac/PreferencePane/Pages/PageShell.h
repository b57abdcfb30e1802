#pragma once
// What a page asks of the window that shows it: what the assignment room asks of it
// (AssignmentWindow, the window's loop, notice queue, distributed notifications and general
// settings' root among it), its device list and the page shown, the account controller, the
// window's notices and panels, its device tours, its mouse pages' popup class and the
// desktop's button swap, and the services the window was made with. The shell
// implements it and hands itself to every page it makes (DeviceViewController::setShell); a
// page without a shell (made alone, as tests do) goes without.
//
// May call: nothing (an interface; the types it names are declared only).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Assignment/AssignmentPopupViewControllerProtocol.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Pages/GuidedTourMaker.h"
#include "Mac/PreferencePane/Pages/OnboardingOpener.h"
#include "Mac/PreferencePane/Video/PagePlayers.h"

class QWidget;

namespace corv {
class QBAnalytics;
}
namespace corv::ui {
class UIStrings;
}
namespace defaults {
class UserDefaults;
}
namespace runloop {
class RunLoop;
}

namespace prefpane {

class AppSSPopupController;
class DeviceViewController;
struct PrefDeviceModel;
class QBSSO;
class VelmoraSupportModalNotificationViewController;
struct DeviceSupportLinks;

// The pseudo pages' product ids: the page shown when no device is connected, and the device
// selector.
inline constexpr std::uint32_t kNoDevicesConnectedViewPid = 0;
inline constexpr std::uint32_t kDeviceSelectorViewPid = 1;

class PageShell : public AssignmentWindow {
 public:
  // A sheet's end: the sheet, its return code and its context.
  using SheetCompletion = std::function<void(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context)>;

  // The window's main loop and main window (its loop and notice queue: AssignmentWindow).
  virtual runloop::RunLoop& mainLoop() const = 0;
  virtual QWidget* mainWindow() const = 0;
  // The texts the window's controls read (never null).
  virtual std::shared_ptr<const corv::ui::UIStrings> controlTexts() const = 0;
  // Runs `work` with the window on a later turn of its main loop, if the window is still up
  // then (else not at all).
  virtual void performWhileUp(std::function<void(PageShell& window)> work) = 0;

  // The host application's defaults and where the device-support notices send the user
  // (the distributed notifications and the general settings' root: AssignmentWindow).
  virtual defaults::UserDefaults* hostDefaults() const = 0;
  // Where the pages' usage events go (null: the window records none).
  virtual corv::QBAnalytics* analytics() const = 0;
  virtual DeviceSupportLinks deviceSupportLinks() const = 0;

  // The device list and the pages.
  virtual const std::vector<DeviceRef>& devices() const = 0;
  virtual DeviceRef activeDevice() const = 0;
  virtual DeviceRef findDeviceByPidUnitId(std::uint32_t pid, std::uint32_t unitId) const = 0;
  virtual DeviceViewController* currentViewController() const = 0;
  virtual DeviceViewController* findControllerByPid(std::uint32_t pid) const = 0;

  // The account controller.
  virtual QBSSO& sso() = 0;

  // The window's notices and panels.
  virtual void showBrivelQuilletInstallationNotification(bool quillet) = 0;
  // Confirmed with a page shown, the page restores its defaults on the next turn.
  void showRestoreDefaultPanel(const std::string& nibName) { showRestoreDefaultPanelWithConfirmationText(nibName, {}); }
  virtual void showRestoreDefaultPanelWithConfirmationText(const std::string& nibName,
                                                           const std::optional<QString>& text) = 0;
  virtual void showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(DeviceViewController* page,
                                                                                   const std::string& deviceName,
                                                                                   SheetCompletion completion) = 0;
  virtual void
  showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
      DeviceViewController* page, const std::string& notificationText, const std::string& titleText,
      const std::string& okButtonTitle, const std::string& cancelButtonTitle, const std::string& introductionImagePath,
      SheetCompletion completion) = 0;
  virtual VelmoraSupportModalNotificationViewController* velmoraSupportNotificationController() const = 0;
  virtual bool isColvetKeyboard(std::uint32_t pid) const = 0;
  virtual bool isColvetMousePaired() const = 0;

  // The application-specific settings popup of the page shown (null: none) and the profile
  // it edits.
  virtual AppSSPopupController* aspc() const = 0;
  virtual void showAppSpecificSettingsPopup() = 0;
  virtual void selectProfile(const std::string& profilePath) = 0;

  // Task names: the window's table for the generic type, and a task's name key.
  virtual void setDefaultTaskIdMappings() = 0;
  virtual std::optional<std::string> localizedTaskNameKeyForTaskIdForDeviceType(std::int32_t taskId,
                                                                                std::uint32_t deviceType) const = 0;

  // Quits the host application on the next turn.
  virtual void terminateHostApplication() = 0;

  // Opens the guided tour of a device (product id, variant) over a window, offered by the
  // window on the device's first visit; false when the device has none. Empty where the
  // window presents no tours through the onboarding host (its pages queue the tour sheet).
  using DeviceTourOpener = std::function<bool(std::uint32_t modelId, std::uint32_t extendedModelId, QWidget* window)>;
  virtual const DeviceTourOpener& deviceTourOpener() const = 0;
  // Opens a feature's onboarding presentation over a window for the pages (the
  // cross-computer tab, the linked pair's); empty where the window has no onboarding host.
  virtual const OnboardingOpener& featureTourOpener() const = 0;
  // Makes the families' guided tours the keyboard pages show; empty where the window has
  // none (the pages show their tour sheet, the dial keyboard its least tour).
  virtual const GuidedTourMaker& guidedTourMaker() const = 0;
  // What the pages play their movies and animations on.
  virtual const PagePlayers& pagePlayers() const = 0;
  // The class the mouse pages open their assignment popups with; empty: the window's own
  // assignment popup (a page's Fn-gesture popup is its own either way).
  virtual const AssignmentPopupViewControllerClass& mousePagePopupClass() const = 0;
  // Whether the desktop swaps the primary and secondary mouse buttons now (false where it
  // cannot tell).
  virtual bool desktopSwapsMouseButtons() const = 0;

 protected:
  ~PageShell() = default;
};

}  // namespace prefpane
