#pragma once
// The window a keyboard page is shown in, without the shell: what a page asks of its window
// (PageShell) answered by the rooms below the pages' own. A top-level widget holds the page
// shown; the notice queue is the real one over that widget; the application-specific
// settings popup is made over it for every page it supports, as the window makes its own;
// the device list is the test's; the players and the tours are the ones the test hands in;
// the restore-defaults confirmation is the real panel in the queue. The window's other
// notices and panels are recorded by name, not shown.

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Notices/RestoreDefaultsPanelViewController.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::testing {

class PageWindowStandIn final : public PageShell {
 public:
  // What the window is made with; each outlives it.
  struct Context {
    runloop::RunLoop* loop = nullptr;
    QBUIDaemonInterface* link = nullptr;
    const PaneResources* resources = nullptr;
    const corv::ui::SystemLinks* links = nullptr;
    defaults::UserDefaults* hostDefaults = nullptr;
    ipc::NotificationCenter* notifications = nullptr;
    std::filesystem::path generalSettingsRoot;
    std::shared_ptr<const corv::ui::UIClock> clock;
    std::shared_ptr<const corv::ui::UIStrings> controlTexts;
    DeviceTourOpener deviceTours;
    OnboardingOpener featureTours;
    GuidedTourMaker guidedTours;
    PagePlayers players;
  };
  // The window's notices and panels a page asked for, in order, by name.
  std::vector<std::string> asked;

  explicit PageWindowStandIn(Context context)
      : context_(std::move(context)),
        sso_(nullptr, *context_.link, *context_.resources, *context_.links, *context_.loop, {}, nullptr) {
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("pageWindow");
    corv::ui::UIClock::attach(*window_, context_.clock);
    corv::ui::UIStrings::attach(*window_, context_.controlTexts);
    queue_ = std::make_unique<ModalNotificationQueue>(ModalNotificationQueue::Context{
        context_.loop, [this] { return window_.get(); }, [] { return false; }, [this] { return window_.get(); }, {}});
  }
  ~PageWindowStandIn() {
    close();
    queue_.reset();
  }

  // Lists `device`.
  void addDevice(const DeviceRef& device) { devices_.push_back(device); }
  // Shows `page` (made for a listed device) in the window as the window brings a page on:
  // the page it replaces slid off, the popup told of it, its settings read.
  void show(DeviceViewController& page) {
    if (std::find(pages_.begin(), pages_.end(), &page) == pages_.end()) pages_.push_back(&page);
    page.setShell(this);
    DeviceViewController* previous = current_;
    if (previous && previous != &page) {
      previous->viewWillSlideOffScreen();
      if (QWidget* leaving = previous->view()) leaving->hide();
      previous->viewDidSlideOffScreen();
    }
    current_ = &page;
    page.viewWillSlideOnScreenFromController(previous == &page ? nullptr : previous);
    if (QWidget* view = page.view()) {
      view->setParent(window_.get());
      view->move(0, 0);
      window_->resize(window_->size().expandedTo(view->size()));
    }
    if (AppSSPopupController::isSupportedForDeviceId(page.modelId())) {
      if (!popup_) {
        AppSSPopupController::Context popup;
        popup.link = context_.link;
        popup.analytics = &popupUsage_;
        popup_ = std::make_unique<AppSSPopupController>(window_.get(), *context_.resources, std::move(popup));
      }
      popup_->setAssociatedDeviceVC(&page);
      popup_->setHidden(false);
    } else if (popup_) {
      popup_->setHidden(true);
    }
    page.refreshSettings();
    page.viewDidSlideOnScreen();
  }
  // The window begins to go, before the pages it shows: the popup goes first, as the
  // window's own does, and from here on the pages have no window to ask.
  void close() {
    *alive_ = false;
    popup_.reset();
    for (DeviceViewController* page : pages_) page->setShell(nullptr);
    pages_.clear();
    current_ = nullptr;
  }
  QWidget* mainView() const { return window_.get(); }

  // AssignmentWindow.
  DeviceRef findDeviceByPid(std::uint32_t pid) const override {
    for (const DeviceRef& device : devices_)
      if (device->modelId == pid) return device;
    return nullptr;
  }
  void setActiveDevice(const DeviceRef& device) override { active_ = device; }
  void changeViewController(std::uint32_t pid) override {
    asked.push_back("changeViewController " + std::to_string(pid));
  }
  void addDeviceAction() override { asked.push_back("addDeviceAction"); }
  void openColvetOnboarding() override { asked.push_back("openColvetOnboarding"); }
  runloop::RunLoop* loop() const override { return context_.loop; }
  ModalNotificationQueue& modalQueue() override { return *queue_; }
  ipc::NotificationCenter* notificationCenter() const override { return context_.notifications; }
  const std::filesystem::path& generalSettingsRoot() const override { return context_.generalSettingsRoot; }
  const corv::ui::SystemLinks& systemLinks() const override { return *context_.links; }
  AssignmentPage* currentAssignmentPage() const override { return current_; }
  bool isInColvetEditingMode() const override {
    return current_ && current_->settingsGroupBeingConfigured == kDaemonKeySettingsGroupFn;
  }
  std::weak_ptr<const bool> liveness() const override { return alive_; }

  // PageShell.
  runloop::RunLoop& mainLoop() const override { return *context_.loop; }
  QWidget* mainWindow() const override { return window_.get(); }
  std::shared_ptr<const corv::ui::UIStrings> controlTexts() const override { return context_.controlTexts; }
  void performWhileUp(std::function<void(PageShell& window)> work) override {
    context_.loop->perform([this, alive = std::weak_ptr<const bool>(alive_), work = std::move(work)] {
      if (const auto up = alive.lock(); up && *up) work(*this);
    });
  }
  defaults::UserDefaults* hostDefaults() const override { return context_.hostDefaults; }
  corv::QBAnalytics* analytics() const override { return nullptr; }
  DeviceSupportLinks deviceSupportLinks() const override { return {}; }
  const std::vector<DeviceRef>& devices() const override { return devices_; }
  DeviceRef activeDevice() const override { return active_; }
  DeviceRef findDeviceByPidUnitId(std::uint32_t pid, std::uint32_t unitId) const override {
    for (const DeviceRef& device : devices_)
      if (device->modelId == pid && device->unitId == unitId) return device;
    return nullptr;
  }
  DeviceViewController* currentViewController() const override { return current_; }
  DeviceViewController* findControllerByPid(std::uint32_t pid) const override {
    for (DeviceViewController* page : pages_)
      if (page->modelId() == pid) return page;
    return nullptr;
  }
  QBSSO& sso() override { return sso_; }
  void showBrivelQuilletInstallationNotification(bool quillet) override {
    asked.push_back(quillet ? "quillet installation" : "brivel installation");
  }
  // The confirmation panel with the page's text (else the panel's own); confirmed, the page
  // shown then restores its defaults on the next turn.
  void showRestoreDefaultPanelWithConfirmationText(const std::string& nibName,
                                                   const std::optional<QString>& text) override {
    asked.push_back("restore defaults " + nibName);
    auto panel = std::make_shared<RestoreDefaultsPanelViewController>(*context_.resources, nibName);
    if (text) panel->setMessageText(*text);
    queue_->scheduleModalNotificationWithViewControllerWithCompletionBlock(
        std::move(panel),
        [this, alive = std::weak_ptr<const bool>(alive_)](QWidget*, std::int64_t returnCode, std::optional<bool>) {
          if (returnCode != ModalSheetViewController::kReturnClosed || !current_) return;
          context_.loop->perform([this, alive, pid = current_->modelId()] {
            if (const auto up = alive.lock(); up && *up && current_ && current_->modelId() == pid)
              current_->restoreDefaultSettings();
          });
        });
  }
  void showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(DeviceViewController*,
                                                                           const std::string& deviceName,
                                                                           SheetCompletion) override {
    asked.push_back("successor support " + deviceName);
  }
  void
  showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
      DeviceViewController*, const std::string&, const std::string& titleText, const std::string&, const std::string&,
      const std::string&, SheetCompletion) override {
    asked.push_back("new software " + titleText);
  }
  // The successor's support notice when it is the sheet shown.
  VelmoraSupportModalNotificationViewController* velmoraSupportNotificationController() const override {
    const auto& shown = queue_->arrayModalViewControllers();
    return shown.empty() ? nullptr : dynamic_cast<VelmoraSupportModalNotificationViewController*>(shown.front().get());
  }
  // The linked pair's members, by the helpers' table; a mouse of the pair among the listed.
  bool isColvetKeyboard(std::uint32_t pid) const override { return prefpane::isColvetKeyboard(pid); }
  bool isColvetMousePaired() const override {
    return std::any_of(devices_.begin(), devices_.end(),
                       [](const DeviceRef& device) { return prefpane::isColvetMouse(device->modelId); });
  }
  AppSSPopupController* aspc() const override { return popup_.get(); }
  void showAppSpecificSettingsPopup() override {
    if (popup_) popup_->showAppSSPopup();
  }
  void selectProfile(const std::string& profilePath) override {
    if (popup_) popup_->selectProfile(profilePath);
  }
  void setDefaultTaskIdMappings() override { taskNames_ = TaskIdMappings::defaultsForDeviceType(kGenericDeviceType); }
  std::optional<std::string> localizedTaskNameKeyForTaskIdForDeviceType(std::int32_t taskId,
                                                                        std::uint32_t) const override {
    return taskNames_.nameForTaskId(taskId);
  }
  void terminateHostApplication() override { asked.push_back("terminate"); }
  const DeviceTourOpener& deviceTourOpener() const override { return context_.deviceTours; }
  const OnboardingOpener& featureTourOpener() const override { return context_.featureTours; }
  const GuidedTourMaker& guidedTourMaker() const override { return context_.guidedTours; }
  const PagePlayers& pagePlayers() const override { return context_.players; }
  const AssignmentPopupViewControllerClass& mousePagePopupClass() const override { return mousePagePopups_; }
  bool desktopSwapsMouseButtons() const override { return false; }

 private:
  Context context_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QBSSO sso_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ModalNotificationQueue> queue_;
  WindowAppSSAnalytics popupUsage_{nullptr};
  std::unique_ptr<AppSSPopupController> popup_;
  std::vector<DeviceRef> devices_;
  DeviceRef active_;
  std::vector<DeviceViewController*> pages_;
  DeviceViewController* current_ = nullptr;
  TaskIdMappings taskNames_ = TaskIdMappings::defaultsForDeviceType(kGenericDeviceType);
  AssignmentPopupViewControllerClass mousePagePopups_;
};

}  // namespace prefpane::testing
