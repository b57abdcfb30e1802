/*
 * Stands in for the whole preference window so that one device page can be run against it in a
 * test. show() hands the page this shell, slides it on and attaches an application-settings popup
 * where the model supports one; hidePage() undoes this while the page still exists. In between,
 * the page calls back through the PageShell overrides, which answer from the one device and page
 * held here, pass work to the loop, account controller and notice queue, or just record the
 * request. The shared flag `up_` tells deferred work whether the window is still there.
 */
#pragma once
// The window around one device page, as the page sees it (PageShell), made of the rooms below
// the mouse pages for their tests: the page is the one it shows and its device the one it
// lists; it has the test's loop, link, pictures and texts, host defaults, general settings'
// root and recorded links, a notice queue over the page (made as the window makes its
// notices), an account controller over the link, the application-specific settings popup
// for the page when the page's device offers one, the tours, players, popup class and button
// swap the test hands it. What it is asked to show that only the whole window shows (its
// panels, the add-device sheet, another page) it records and does not show.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::mousepages::testing {

// The window keeps plain pointers to the page and to the top-level widget and deletes neither, so
// both must live as long as they are in use here.
class PageAloneWindow final : public PageShell {
 public:
  // The reference members are kept as references, so what they name must outlive the window. The
  // members with defaults may be left out: empty openers, players and popup class are handed to
  // the page just as they are.
  struct Surroundings {
    runloop::RunLoop& loop;
    QBUIDaemonInterface& link;
    const PaneResources& resources;
    std::shared_ptr<const corv::ui::UIStrings> controlTexts;
    defaults::UserDefaults& hostDefaults;
    const corv::ui::SystemLinks& links;
    std::filesystem::path generalSettingsRoot;
    // Null unless the test sets it, and notificationCenter() then returns null to the page.
    ipc::NotificationCenter* notifications = nullptr;
    DeviceTourOpener deviceTours{};
    OnboardingOpener featureTours{};
    GuidedTourMaker guidedTours{};
    PagePlayers players{};
    AssignmentPopupViewControllerClass mousePagePopups{};
    std::shared_ptr<LeftHandedSetting> buttonSwap{};
  };

  // `window`: the top-level widget the page's view is shown in.
  PageAloneWindow(Surroundings around, QWidget& window)
      : around_(std::move(around)),
        window_(window),
        sso_(nullptr, around_.link, around_.resources, around_.links, around_.loop, {}, nullptr),
        queue_(ModalNotificationQueue::Context{&around_.loop, [this] { return &window_; }, [] { return false; },
                                               [this]() -> QWidget* { return *up_ ? &window_ : nullptr; },
                                               [this](const plist::Dictionary& settings) {
                                                 // Calls notices() when a notice is wanted, so the
                                                 // surroundings are read at that moment and not while
                                                 // the queue is being built.
                                                 return NoticeCatalogue::modalNotificationDialog(settings, notices());
                                               }}),
        mappings_(TaskIdMappings::defaultsForDeviceType(kGenericDeviceType)) {}
  // The flag goes down first, so work that looks at it during the rest of the destruction already
  // finds the window gone.
  ~PageAloneWindow() {
    *up_ = false;
    // Destroyed by hand here because, left to member order, the popup controller would go only
    // after `up_`, `page_` and the device members, which its callbacks could still reach through
    // this window.
    aspc_.reset();
  }

  // Shows the page of `device` in the window: the page comes on as the window brings a page
  // on, with the popup of application profiles attached when its device offers them.
  void show(DeviceViewController& page, DeviceRef device) {
    // `active_` is left alone: activeDevice() stays null until setActiveDevice() is called.
    device_ = std::move(device);
    devices_ = {device_};
    page_ = &page;
    // The shell is set before the sliding calls, so the page can already ask the window for its
    // device, loop and texts while it comes on.
    page.setShell(this);
    // Fills in the properties from the page only when the device has none; properties the test has
    // set are kept.
    if (device_ && !device_->UIProperties) device_->UIProperties = page.UIProperties();
    page.viewWillSlideOnScreenFromController(nullptr);
    // Reparenting puts the view inside the test's widget, which from then on owns it as its Qt
    // parent.
    if (QWidget* view = page.view()) view->setParent(&window_);
    // The page's model id decides here, not the id of the device passed in. For an unsupported
    // model no controller is made, and showAppSpecificSettingsPopup() and selectProfile() then do
    // nothing.
    if (AppSSPopupController::isSupportedForDeviceId(page.modelId())) {
      AppSSPopupController::Context context;
      context.link = &around_.link;
      context.analytics = &appSSAnalytics_;
      // A change made in the popup is reported to the account controller, and the result it gives
      // back is ignored.
      context.settingsChanged = [this] {
        sso_.settingsChanged([](bool, const plist::Dictionary&, const std::string&) {});
      };
      context.showDeleteConfirmation = [this](const QString& name) { deleteConfirmations.push_back(name); };
      context.showBackgroundShade = [this](bool show) {
        // The shade goes through the same queue as the notices, with an empty completion since
        // nothing waits for it.
        queue_.showBackgroundShadeOnSheetWithCompletionBlock(show, &window_, {});
      };
      aspc_ = std::make_unique<AppSSPopupController>(&window_, around_.resources, std::move(context));
      // The controller gets its page before it is unhidden and before refreshSettings() runs, so
      // aspc() already returns a connected popup when the page reads its settings.
      aspc_->setAssociatedDeviceVC(&page);
      aspc_->setHidden(false);
    }
    page.refreshSettings();
    page.viewDidSlideOnScreen();
  }
  // The page goes before the window.
  void hidePage() {
    // The popup controller was given a pointer to the page, so it goes first, while that page is
    // still alive. After this, currentViewController() returns null.
    aspc_.reset();
    if (page_) page_->setShell(nullptr);
    page_ = nullptr;
  }

  // What the page asked the window for that only the whole window shows.
  std::vector<std::uint32_t> pagesAskedFor;
  // Names the popup asked to have confirmed for deletion. They are only noted, so no answer goes
  // back to the popup.
  std::vector<QString> deleteConfirmations;
  int restoreDefaultPanels = 0;
  int addDeviceRequests = 0;

  // AssignmentWindow
  DeviceRef findDeviceByPid(std::uint32_t pid) const override {
    // Finds the listed device by model alone and returns null for another model or when no device
    // is listed.
    return device_ && device_->modelId == pid ? device_ : nullptr;
  }
  void setActiveDevice(const DeviceRef& device) override { active_ = device; }
  // Notes the requested id and leaves `page_` as it is, so the page under test stays current.
  void changeViewController(std::uint32_t pid) override { pagesAskedFor.push_back(pid); }
  void addDeviceAction() override { ++addDeviceRequests; }
  void openColvetOnboarding() override {}
  runloop::RunLoop* loop() const override { return &around_.loop; }
  ModalNotificationQueue& modalQueue() override { return queue_; }
  ipc::NotificationCenter* notificationCenter() const override { return around_.notifications; }
  const std::filesystem::path& generalSettingsRoot() const override { return around_.generalSettingsRoot; }
  const corv::ui::SystemLinks& systemLinks() const override { return around_.links; }
  AssignmentPage* currentAssignmentPage() const override { return page_; }
  // True only while a page is shown and the group it is configuring is the Fn group; false after
  // hidePage().
  bool isInColvetEditingMode() const override {
    return page_ && page_->settingsGroupBeingConfigured == kDaemonKeySettingsGroupFn;
  }
  // Holders must check two things: that the pointer still locks, and that the value is true. The
  // value turns false at the start of destruction, before the pointer expires.
  std::weak_ptr<const bool> liveness() const override { return up_; }

  // PageShell
  runloop::RunLoop& mainLoop() const override { return around_.loop; }
  QWidget* mainWindow() const override { return &window_; }
  std::shared_ptr<const corv::ui::UIStrings> controlTexts() const override { return around_.controlTexts; }
  void performWhileUp(std::function<void(PageShell& window)> work) override {
    // The task holds the flag weakly, so waiting work does not keep it alive. `this` is used only
    // after the check, so work still queued when the window goes is dropped instead of running on
    // a destroyed object.
    around_.loop.perform([this, up = std::weak_ptr<bool>(up_), work = std::move(work)] {
      if (const auto alive = up.lock(); alive && *alive) work(*this);
    });
  }
  defaults::UserDefaults* hostDefaults() const override { return &around_.hostDefaults; }
  corv::QBAnalytics* analytics() const override { return nullptr; }
  DeviceSupportLinks deviceSupportLinks() const override {
    // Built again from the settings under the root at each call, so a test can change those
    // settings between two calls.
    return DeviceSupportLinks::fromSystem(around_.loop, around_.generalSettingsRoot.string(), around_.links);
  }
  const std::vector<DeviceRef>& devices() const override { return devices_; }
  DeviceRef activeDevice() const override { return active_; }
  DeviceRef findDeviceByPidUnitId(std::uint32_t pid, std::uint32_t unitId) const override {
    // Both numbers must match: the right model with another unit id gives null.
    return device_ && device_->modelId == pid && device_->unitId == unitId ? device_ : nullptr;
  }
  DeviceViewController* currentViewController() const override { return page_; }
  DeviceViewController* findControllerByPid(std::uint32_t pid) const override {
    return page_ && page_->modelId() == pid ? page_ : nullptr;
  }
  QBSSO& sso() override { return sso_; }
  void showBrivelQuilletInstallationNotification(bool) override {}
  void showRestoreDefaultPanelWithConfirmationText(const std::string&, const std::optional<QString>&) override {
    // Counts the request without showing a panel, so the page receives no confirmation from here.
    ++restoreDefaultPanels;
  }
  // The completion is dropped without being called, so a test cannot wait for it.
  void showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(DeviceViewController*, const std::string&,
                                                                           SheetCompletion) override {}
  void
  showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
      DeviceViewController*, const std::string& notificationText, const std::string& titleText,
      const std::string& okButtonTitle, const std::string& cancelButtonTitle, const std::string& introductionImagePath,
      SheetCompletion completion) override {
    // The configuration takes its texts in another order than this method does: title, text,
    // cancel, image, OK here, against text, title, OK, cancel, image above. They are all strings,
    // so the compiler would not notice a swap.
    auto notice = NoticeCatalogue::modalNotificationDialog(
        NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
            "GenericModalNewSoftwareConfigNotificationViewController", titleText, notificationText, cancelButtonTitle,
            introductionImagePath, okButtonTitle),
        notices());
    // If the catalogue makes no notice, nothing is scheduled and the completion is not called.
    if (notice)
      queue_.scheduleModalNotificationWithViewControllerWithCompletionBlock(std::move(notice), std::move(completion));
  }
  VelmoraSupportModalNotificationViewController* velmoraSupportNotificationController() const override {
    return nullptr;
  }
  bool isColvetKeyboard(std::uint32_t pid) const override { return prefpane::isColvetKeyboard(pid); }
  // Judged by the model of the listed device; no pairing state is consulted.
  bool isColvetMousePaired() const override { return device_ && prefpane::isColvetMouse(device_->modelId); }
  AppSSPopupController* aspc() const override { return aspc_.get(); }
  void showAppSpecificSettingsPopup() override {
    if (aspc_) aspc_->showAppSSPopup();
  }
  void selectProfile(const std::string& profilePath) override {
    if (aspc_) aspc_->selectProfile(profilePath);
  }
  // Returns to the generic device type's table, the same one the constructor loads, whatever
  // device is listed.
  void setDefaultTaskIdMappings() override { mappings_ = TaskIdMappings::defaultsForDeviceType(kGenericDeviceType); }
  std::optional<std::string> localizedTaskNameKeyForTaskIdForDeviceType(std::int32_t taskId,
                                                                        std::uint32_t deviceType) const override {
    constexpr std::int32_t kSensitivityTask = 601;
    // The device type matters for this one task only: 601 on a trackball gives
    // "TrackballSensitivity", while 601 on another type, or another task on a trackball, is looked
    // up in `mappings_`.
    if (taskId == kSensitivityTask && deviceType == kTrackballDeviceType) return std::string("TrackballSensitivity");
    return mappings_.nameForTaskId(taskId);
  }
  void terminateHostApplication() override {}
  const DeviceTourOpener& deviceTourOpener() const override { return around_.deviceTours; }
  const OnboardingOpener& featureTourOpener() const override { return around_.featureTours; }
  const GuidedTourMaker& guidedTourMaker() const override { return around_.guidedTours; }
  const PagePlayers& pagePlayers() const override { return around_.players; }
  const AssignmentPopupViewControllerClass& mousePagePopupClass() const override { return around_.mousePagePopups; }
  // Without a swap object the answer is false, meaning the buttons are not swapped.
  bool desktopSwapsMouseButtons() const override { return around_.buttonSwap && around_.buttonSwap->leftHanded(); }

 private:
  // What the window's notices are made with.
  NoticeCatalogue::Surroundings notices() const {
    // The values are matched by position, so their order must follow the fields of
    // NoticeCatalogue::Surroundings.
    return {around_.link, around_.resources,   around_.links, around_.generalSettingsRoot,
            around_.loop, around_.controlTexts};
  }

  // Must stay the first member: `sso_` is constructed from its fields, and members are built in
  // the order they are declared.
  Surroundings around_;
  QWidget& window_;
  QBSSO sso_;
  ModalNotificationQueue queue_;
  TaskIdMappings mappings_;
  // Made with a null argument, and declared before `aspc_` so that it outlives the controller
  // holding its address.
  WindowAppSSAnalytics appSSAnalytics_{nullptr};
  std::unique_ptr<AppSSPopupController> aspc_;
  DeviceRef device_, active_;
  // Exactly one entry after show(), the same device as `device_`; empty before.
  std::vector<DeviceRef> devices_;
  DeviceViewController* page_ = nullptr;
  // This is the only lasting strong reference, since liveness() and performWhileUp() hand out weak
  // ones.
  std::shared_ptr<bool> up_ = std::make_shared<bool>(true);
};

}  // namespace prefpane::mousepages::testing
