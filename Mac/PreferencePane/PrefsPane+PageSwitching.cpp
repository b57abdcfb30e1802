// PrefsPane: page switching. One page per product id, made through the page registry on
// the first visit and kept for the window's life; the page shown sits in the page area.

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsButton.h"

#include <QLayout>

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
constexpr std::int32_t kUnknownDeviceType = 255;
}  // namespace

DeviceViewController* PrefsPane::findControllerByPid(std::uint32_t pid) const {
  const auto it = viewControllersDict_.find(pid);
  return it == viewControllersDict_.end() ? nullptr : it->second.get();
}

bool PrefsPane::initControllerWithDeviceTypeWithDeviceModel(std::uint32_t pid, std::int32_t deviceType,
                                                            const DeviceRef& model) {
  if (findControllerByPid(pid)) return false;
  auto page = context_.pages->createControllerFromPidWithDeviceTypeWithDeviceModel(pid, deviceType, model,
                                                                                  editorServices_);
  if (!page) {
    paneLog(kTag, 0, "ERROR: changeViewController: there is no corresponding view to show");
    return false;
  }
  paneLog(kTag, 3, "initController, pid = 0x%08x, unitId = 0x%08x", pid, page->unitId());
  page->setShell(this);
  viewControllersDict_[pid] = std::move(page);
  return true;
}

void PrefsPane::changeViewController(std::uint32_t pid) {
  DeviceViewController* cached = findControllerByPid(pid);
  if (cached && cached == currentViewController_) {
    cached->refreshSettings();
    return;
  }
  const DeviceRef model = findDeviceByPid(pid);
  std::int32_t deviceType = kUnknownDeviceType;
  // The window's own pages (no devices, the selector) show no device: only a device page
  // lacks its model.
  if (model) deviceType = model->deviceType;
  else if (pid != kNoDevicesConnectedViewPid && pid != kDeviceSelectorViewPid)
    paneLog(kTag, 0, "Info: changeViewController - could not retrieve device model for pid: 0x%08x", pid);

  // A page that cannot be made leaves the window as it is: the shown page keeps its place.
  if (!cached) {
    initControllerWithDeviceTypeWithDeviceModel(pid, deviceType, model);
    cached = findControllerByPid(pid);
    if (!cached) return;
  }

  if (currentViewController_) {
    if (DeviceRef shown = findDeviceByPid(currentViewController_->modelId()); shown && shown->delayedRemovalRequired) {
      paneLog(kTag, 3,
              "[PrefsPane removeDeviceByPid] - device 0x%08x: view currently shown and delayed removal required. Will "
              "remove view controller.",
              shown->modelId);
      removeDeviceRecord(shown);
    }
  }
  if (model && !model->UIProperties) model->UIProperties = cached->UIProperties();

  previousViewController_ = currentViewController_;
  if (currentViewController_) {
    currentViewController_->viewWillSlideOffScreen();
    if (QWidget* leaving = currentViewController_->view()) {
      if (myTargetView_ && myTargetView_->layout()) myTargetView_->layout()->removeWidget(leaving);
      leaving->hide();
    }
    currentViewController_->viewDidSlideOffScreen();
  }

  // Devices that went while their page was shown go now that it is left.
  for (DeviceRef gone = nullptr;;) {
    gone = nullptr;
    for (const DeviceRef& device : devices_)
      if (device->delayedRemovalRequired) {
        gone = device;
        break;
      }
    if (!gone) break;
    removeDeviceRecord(gone);
    if (currentViewController_) currentViewController_->deviceRemoved(*gone);
  }

  paneLog(kTag, 3, "[PrefsPane changeViewController] - switching to device: %s", model ? model->name.c_str() : "");
  setCurrentViewControllerWithNumber(pid);
  paneLog(kTag, 3, "===> Setting self.uiLoaded = YES");
  setUiLoaded(true);
  // The first page other than the no-devices page grows the short window to full height.
  if (isShortWindow_ && pid != kNoDevicesConnectedViewPid && !resize_)
    context_.loop->perform([this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) resizeAnimation();
    });
}

// The page comes on: told before it shows, and once its settings are read.
void PrefsPane::setCurrentViewControllerWithNumber(std::uint32_t pid) {
  currentViewController_ = findControllerByPid(pid);
  if (!currentViewController_) return;
  DeviceViewController* previous = previousViewController_;
  previousViewController_ = nullptr;
  currentViewController_->viewWillSlideOnScreenFromController(previous);
  QWidget* view = currentViewController_->view();
  if (view && myTargetView_ && myTargetView_->layout()) {
    // The page area holds the page whole: a page laid out by hand larger than the area widens
    // it (and the window with it). A page with a layout of its own counts with its minimum
    // only: its size is the area's own from the last time it filled it, which would pin the
    // area, and every page placed in it after, at the largest size the window ever had.
    const QSize needed = view->layout() ? view->minimumSize() : view->size().expandedTo(view->minimumSize());
    myTargetView_->setMinimumSize(myTargetView_->minimumSize().expandedTo(needed));
    if (view->layout()) {
      // A page with a layout of its own fills the area as the window grows.
      myTargetView_->layout()->addWidget(view);
    } else {
      // A page whose parts are placed by hand keeps the size it is laid out for, centred in
      // the area when the window grows.
      view->setFixedSize(myTargetView_->minimumSize());
      myTargetView_->layout()->addWidget(view);
      myTargetView_->layout()->setAlignment(view, Qt::AlignCenter);
    }
    view->setVisible(!agentAway_);  // while the agent cannot be asked, the window says it waits
  }
  updateDeviceChangeButtonVisibility();
  updateDeviceInfoOutlets();
  MoreSettingsButton::attach(*currentViewController_, *this);
  // One popup for every supported page, made over the window's view on the first.
  if (AppSSPopupController::isSupportedForDeviceId(pid)) {
    if (!aspc_) {
      AppSSPopupController::Context popupContext =
          context_.appSSPopup ? context_.appSSPopup() : AppSSPopupController::Context{};
      if (!popupContext.link) popupContext.link = context_.link;  // the popup asks the window's agent
      if (!popupContext.analytics) popupContext.analytics = &appSSAnalytics_;
      // The account controller hears of the popup's changes; the window confirms a profile's
      // removal and shades itself under the open panel.
      if (!popupContext.settingsChanged)
        popupContext.settingsChanged = [this] {
          sso().settingsChanged([](bool success, const plist::Dictionary& result, const std::string& error) {
            if (success) return;
            if (result.getInteger("error_code") == 408) paneLog("AppSSPopupController", 3, "-- settingsChanged timed out");
            else paneLog("AppSSPopupController", 3, "-- settingsChanged failed: %s", error.c_str());
          });
        };
      if (!popupContext.showDeleteConfirmation)
        popupContext.showDeleteConfirmation = [this](const QString& name) {
          showDeleteConfirmationPanelForProfileWithName(name);
        };
      if (!popupContext.showBackgroundShade)
        popupContext.showBackgroundShade = [this](bool show) {
          modalQueue().showBackgroundShadeOnSheetWithCompletionBlock(show, mainWindow(), {});
        };
      ownedAspc_ = std::make_unique<AppSSPopupController>(mainView_, *context_.resources, std::move(popupContext));
      aspc_ = ownedAspc_.get();
    }
    aspc_->setAssociatedDeviceVC(currentViewController_);
    aspc_->setHidden(false);
  } else if (aspc_) {
    aspc_->setHidden(true);
  }
  currentViewController_->refreshSettings();
  currentViewController_->viewDidSlideOnScreen();
}

}  // namespace prefpane

namespace prefpane {

void PrefsPane::selectProfile(const std::string& profilePath) {
  if (aspc_) aspc_->selectProfile(profilePath);
  else paneLog(kTag, 3, "-- no application profiles to select %s in", profilePath.c_str());
}

void PrefsPane::showAppSpecificSettingsPopup() {
  if (aspc_) aspc_->showAppSSPopup();
  else paneLog(kTag, 3, "-- no application-specific settings popup to show");
}

}  // namespace prefpane
