#pragma once
// The settings window's principal class: the hub of the window. It owns the device list,
// the pages shown and the account controller, is the agent link's delegate, reads the
// launch arguments and takes the web sign-in's callback. The host drives its life cycle.
//
// May call: the agent link (QBUIDaemonInterface and its proxy), the account controller
// (QBSSO), the permissions window, the host (PaneHost), the host's defaults, the
// controls library (CorvUIControls). Main thread.
//
// Its method groups live in files of their own: PrefsPane.cpp (life cycle and link),
// PrefsPane+DeviceList.cpp (the device list), PrefsPane+Notifications.cpp (agent
// notifications), PrefsPane+PageSwitching.cpp (the page cache), PrefsPane+Notices.cpp.

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/UIClock.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/Common/OtherAdditions/ComputerIdentifier.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Mac/PreferencePane/Account/AccountWindow.h"
#include "Mac/PreferencePane/Account/QBSSO.h"
#include "Mac/PreferencePane/AddDevice/AddDeviceViewController.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/EditorServices.h"
#include "Mac/PreferencePane/Backup/BackupWindow.h"
#include "Mac/PreferencePane/Helpers/DaemonGlobalSettingsKey.h"
#include "Mac/PreferencePane/Helpers/HostDefaultsKeys.h"
#include "Mac/PreferencePane/Helpers/LaunchRequest.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsAnalytics.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsWindow.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Helpers/WindowFrameKeeper.h"
#include "Mac/PreferencePane/host/PreferencePane.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/SessionDesktop.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/runloop/RunLoop.h"

namespace corv {
class QBAnalytics;
}
namespace defaults {
class UserDefaults;
}

namespace prefpane {

class KeyboardGrabMaker;
class PluginLocalizedStringReader;
class QBUserPermissionsWindowController;
class OnboardingSheet;
class SlidingTabBaseViewController;

class PrefsPane final : public brivel::PreferencePane,
                        public QBUIDaemonInterfaceDelegate,
                        public AccountWindow,
                        public BackupWindow,
                        public VelmoraSupportModalNotificationViewControllerDelegate {
 public:
  struct Context {
    brivel::PaneHost* host = nullptr;
    runloop::RunLoop* loop = nullptr;
    QBUIDaemonInterface* link = nullptr;
    defaults::UserDefaults* hostDefaults = nullptr;  // the host application's defaults
    QBUserPermissionsWindowController* permissions = nullptr;
    KeyboardGrabMaker* keyboardGrabs = nullptr;       // required: what the capture fields grab the keyboard with
    PluginLocalizedStringReader* pluginTexts = nullptr;  // required: the reader of the plug-ins' task texts
    const ControllerClassesFactory* pages = nullptr;  // required: the classes the window makes its pages of
    std::string systemBusAddress{};  // where logind is; empty: the system bus
    // What the add-device sheet uses; empty: the system's.
    std::function<AddDeviceViewController::Context()> addDeviceSheet{};
    // Required: where the machine's general settings are (the file system's root on a
    // machine, a folder in tests). The files that hold the machine id.
    std::filesystem::path generalSettingsRoot{};
    std::vector<std::filesystem::path> machineIdFiles = corv::defaultMachineIdFiles();
    // Where the device-support notices send the user; empty: the general settings' addresses
    // and the window's link opener (links) and the system's launcher.
    std::function<DeviceSupportLinks()> deviceSupportLinks{};
    // The user's distributed notifications (the log tool's requests, the permission
    // window's level, plug-in installation requests, the badge); none: not observed.
    ipc::NotificationCenter* notifications = nullptr;
    // What the application-specific settings popup uses; empty: the system's. Its agent is
    // asked through `link` and its events go to the window's analytics unless the context
    // names others.
    std::function<AppSSPopupController::Context()> appSSPopup{};
    // The user's desktop session (whether to ask about GNOME Shell's foreground window
    // extension); the pane library gives the session's own.
    desktop::SessionKind desktopSession = desktop::SessionKind::Unknown;
    // Where the pages' device tours are presented (the onboarding host's presentations);
    // empty: the pages queue their tour sheet.
    DeviceTourOpener deviceTours{};
    // Where the pages open a feature's onboarding presentation (the onboarding host's);
    // empty: they open none.
    OnboardingOpener featureTours{};
    // The families' guided tours the keyboard pages, and the dial keyboard's plug-in
    // request, show; empty: the pages' tour sheet and the dial keyboard's least tour.
    GuidedTourMaker guidedTours{};
    // What the account controller makes the sign-in onboarding's presenter with; empty: the
    // window cannot present it (the sign-in goes on in the browser).
    QBSSO::OnboarderMaker signInOnboarder{};
    // What the mouse pages open their assignment popups with; empty: the window's own.
    AssignmentPopupViewControllerClass mousePagePopups{};
    // What the pages play their movies and animations on; each empty: the page's default.
    PagePlayers pagePlayers{};
    // The desktop's left-handed setting the mouse pages show; null: never swapped.
    std::shared_ptr<LeftHandedSetting> buttonSwap{};
    // The window's analytics object, which the account sheet, the guided tours, the backup and
    // More Settings pages report to; null: they record nothing.
    corv::QBAnalytics* analytics = nullptr;
    // The clock the window's controls read for their click guards; null: the steady clock.
    std::shared_ptr<const corv::ui::UIClock> clock{};
    // Required: the window's pictures and texts (the pane's resources folder and its key).
    const PaneResources* resources = nullptr;
    // Required: what opens the web and mail links and the resource pages the window shows.
    const corv::ui::SystemLinks* links = nullptr;
    // Required: the texts the window's controls read (their string tables, brand and domains);
    // the window hands it to its view and everything inside it.
    std::shared_ptr<const corv::ui::UIStrings> controlTexts{};
  };

  // Arrivals are gathered this long after the last one and added together.
  static constexpr std::chrono::milliseconds kCoalescedAddDelay{250};

  static constexpr const char* kUIRestartedCounterKey = kHostUIRestartedCounterKey;
  static constexpr const char* kDeviceUIRestartedCountKey = "deviceUIRestartedCount";
  static constexpr const char* kDeveloperModeOnKey = "DeveloperModeOn";
  // How long the window, as it quits, waits for the agent to confirm its last changes.
  static constexpr std::chrono::milliseconds kLastChangesDeliveryBound{2000};
  // The delay between selection and the first agent call.
  static constexpr std::chrono::milliseconds kFirstAgentCallDelay{1500};

  explicit PrefsPane(Context context);  // initWithBundle
  ~PrefsPane() override;

  // The pane life cycle.
  std::string mainNibName() const override { return "PrefsPane"; }
  void assignMainView() override;
  QWidget* mainView() override { return mainView_; }
  void mainViewDidLoad() override;
  void willSelect() override;
  void didSelect() override;
  void willUnselect() override;
  void didUnselect() override;
  void handleGetURLEvent(const std::string& url) override;

  // The agent link's delegate.
  void proxyDidConnect(const std::shared_ptr<QBDaemonProxy>& proxy) override;
  void proxyWasDisconnected() override;
  void proxyIsWaitingForAgent() override;
  void proxyCouldNotConnectLoginItemsNotification() override;
  void proxyCouldNotConnectWithError(const LinkError& error) override;

  // Agent notifications.
  void dataFromDaemon(const plist::Dictionary& userInfo) override;

  // The account controller's delegate.
  void updateLoggedInUI(bool signedIn) override;

  void daemonConnected(const std::shared_ptr<QBDaemonProxy>& proxy);

  // The device list.
  struct PendingArrival {
    std::uint32_t pid;
    std::uint32_t extendedModelId;
    bool operator==(const PendingArrival&) const = default;
  };
  bool populateAttachedDevices(bool showAll, const std::shared_ptr<QBDaemonProxy>& proxy);
  void addDevicePIDForCoalescedAddOperation(std::uint32_t pid, std::uint32_t extendedModelId);
  void executeAddOperationForCoalescedPIDs();
  void addDevicesWithPIDs(const std::vector<PendingArrival>& arrivals);
  void removeDeviceByPidVelmoraSupport(std::uint32_t pid, bool velmoraSupport);
  void updateDeviceStatusForPidWithExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId);
  DeviceRef findDeviceByPid(std::uint32_t pid) const override;
  DeviceRef findDeviceByPidUnitId(std::uint32_t pid, std::uint32_t unitId) const override;
  DeviceRef activeDevice() const override;
  void setActiveDevice(const DeviceRef& device) override;  // null: none is active
  const std::vector<DeviceRef>& devices() const override { return devices_; }
  const std::vector<PendingArrival>& coalescedListOfDevicesToAdd() const { return coalescedListOfDevicesToAdd_; }
  // Each addDevicesWithPIDs call with its arrivals, for the window's tests and log.
  const std::vector<std::vector<PendingArrival>>& addOperations() const { return addOperations_; }

  // Page switching: shows the page of a product id, 0 (no devices) or 1 (device
  // selector), made once per product id through the registry and kept for the window's
  // life. A page the registry cannot make is logged and the shown page stays.
  void changeViewController(std::uint32_t pid) override;
  DeviceViewController* currentViewController() const override { return currentViewController_; }
  AssignmentPage* currentAssignmentPage() const override { return currentViewController_; }
  bool isPageShown() const override { return currentViewController_ != nullptr; }
  QWidget* pageWindow() const override;
  DeviceViewController* findControllerByPid(std::uint32_t pid) const override;
  std::uint32_t currentPageId() const { return currentViewController_ ? currentViewController_->modelId() : 0; }
  bool hasCurrentPage() const { return currentViewController_ != nullptr; }
  QWidget* targetView() const { return myTargetView_; }

  // The answer to the restart-required notice: the agent forgets its restart request;
  // return code 0 (restart) asks logind to reboot (Reboot, interactive) and quits the host
  // only when logind took the request; a refused restart is logged and the window stays.
  void restartRequiredAnswered(int returnCode);

  // The receiver-software notice (the Quillet one, else the Tavrin one), unless its family's
  // don't-show setting says otherwise; confirmed, it opens the receiver software's page.
  // Every request is recorded, shown or not.
  void showBrivelQuilletInstallationNotification(bool quillet) override;
  const std::vector<bool>& receiverNoticesRequested() const { return receiverNoticesRequested_; }

  // Notices and panels the window opens for its pages (PrefsPane+Notices.cpp).
  // The More Settings sheet: the device's pages first, then backups (unless silent mode
  // hides the account feature), software, the further pages in order, analytics (unless
  // silent mode hides sharing).
  void showMoreSettingsWithAdditionalSettings(MoreSettingsPage settings,
                                              std::vector<MoreSettingsPage> additional) override;
  // Confirmed with a page shown, the page restores its defaults on the next turn.
  void showRestoreDefaultPanelWithConfirmationText(const std::string& nibName, const std::optional<QString>& text) override;
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() const;
  void showDeleteConfirmationPanelForProfileWithName(const QString& appName);
  void showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(
      DeviceViewController* page, const std::string& deviceName, ModalSheetViewController::CompletionBlock completion) override;
  void showModalNewSoftwareNotificationForControllerNotificationTextTitleTextOkButtonTitleCancelButtonTitleIntroductionImagePathWithCompletion(
      DeviceViewController* page, const std::string& notificationText, const std::string& titleText,
      const std::string& okButtonTitle, const std::string& cancelButtonTitle, const std::string& introductionImagePath,
      ModalSheetViewController::CompletionBlock completion) override;
  // The linked pair's presentation (feature 2) of the page's device over its window,
  // through the opener the cross-computer tab uses; it stays the window's until the next.
  static constexpr std::int32_t kColvetOnboardingFeature = 2;
  void openColvetOnboarding() override;
  OnboardingSheet* colvetOnboarder() const { return colvetOnboarder_.get(); }
  // Closes the page's own presentation (the window's tours); set where the window has them.
  void setPageOnboardingCloser(std::function<void()> close) { pageOnboardingCloser_ = std::move(close); }
  // The developer-mode banner in the footer, and the agent's global setting.
  void updateDevmodeStatus(bool on) override;
  CorvaneTextFieldView* devModeStatusOutlet() const { return devModeStatusOutlet_; }
  QWidget* footerViewOutlet() const { return footerViewOutlet_; }
  // The successor-product notice at the head of the shown sheets, or null.
  VelmoraSupportModalNotificationViewController* velmoraSupportNotificationController() const override;
  void addNewDevice() override;
  // The plug-in tour of the keyboard with the dial: asked for by the agent's notification
  // or the launch argument, started once the window has shown its first page.
  static constexpr std::uint32_t kMirelleKeyboardPid = 0x6B350;
  void pluginInstallNotification();
  // The distributed notifications the window follows: the log tool's request ("Command"
  // "RequestTags", or none: the window's tags are published; "IncludeTags": applied), the
  // permission window coming up (this window goes behind the others) and the badge of the
  // application-specific settings.
  void xLogToolNotify(const ipc::Notification& notification);
  // The updater's result notification, handed to every page the window holds.
  void updaterNotification(const plist::Dictionary& userInfo);
  void userPermissionWindowChanged();
  void updateBadge() override;
  bool uiLoaded() const { return uiLoaded_; }
  void setUiLoaded(bool loaded);
  void loadMirelleOnboarder();
  // The application-specific settings popup of the page shown, when it has one.
  AppSSPopupController* aspc() const override { return aspc_; }
  void setAspc(AppSSPopupController* popup) { aspc_ = popup; }
  // Opens that popup (the pages' application-specific settings button); nothing without one.
  void showAppSpecificSettingsPopup() override;

  // Modal sheets: the notice queue, and the window's grow from its short start-up height,
  // whose end releases the queue (PrefsPane+ModalQueue.cpp).
  ModalNotificationQueue& modalQueue() override { return *modalQueue_; }
  QWidget* mainWindow() const override;
  bool isShortWindow() const { return isShortWindow_; }
  void resizeAnimation();
  void animationDidEnd();
  // The add-device sheet, unless a sheet is up.
  void addDeviceAction() override;
  // The window's main loop (the selector's hover delay runs on it).
  runloop::RunLoop& mainLoop() const override { return *context_.loop; }
  void performWhileUp(std::function<void(PageShell& window)> work) override;

  // Task-name mappings (PrefsPane+TaskIdMappings.cpp): the two-way table task id <-> task
  // name key per device type, and the window's copy for the generic type 255.
  static TaskIdMappings defaultTaskIdMappingsForDeviceType(std::uint32_t deviceType);
  static TaskIdMappings defaultTaskIdMappings();
  void setDefaultTaskIdMappings() override;
  // The name key of a task, nullopt for a task id the table does not hold; the caller
  // localizes it.
  std::optional<std::string> localizedTaskNameKeyForTaskIdForDeviceType(std::int32_t taskId,
                                                                        std::uint32_t deviceType) const override;
  TaskIdMappings mappingsTaskIdToTaskName;

  const LaunchRequest& launchRequest() const { return launchRequest_; }
  QBSSO& sso() override { return *sso_; }
  // For tests: another account controller in place of the least one.
  void setSSO(std::unique_ptr<QBSSO> sso) { sso_ = std::move(sso); }

  // Sign-in state in the footer, automatic backups and linked pairs (PrefsPane+SignIn.cpp).
  static constexpr const char* kDaemonKeySSOOnboardingHasRun = "SSOOnboardingHasRun";
  void showSSOOnboardingIfNeeded();
  void updateProfileUnverifiedBadge() override;
  void openSSO(QObject* sender);  // the footer buttons' action
  void openSSO(QBSSO::Asked asked = QBSSO::Asked::Offered);
  void IsValidLoggedInSession();
  std::optional<std::string> uniqueIdentifierForComputer() override;
  std::weak_ptr<const bool> liveness() const override { return alive_; }
  corv::QBAnalytics* analytics() const override { return context_.analytics; }
  // The window's pictures and texts.
  const PaneResources& resources() const override { return *context_.resources; }
  std::shared_ptr<const corv::ui::UIStrings> controlTexts() const override { return context_.controlTexts; }
  void autoSaveBackUpForDeviceUnitId(std::uint32_t pid, std::uint32_t unitId);
  bool isColvetKeyboard(std::uint32_t pid) const override;
  bool isColvetMouse(std::uint32_t pid) const;
  bool isColvetMousePaired() const override;
  bool isColvetComboWithMousePidWithKeyboardPid(std::uint32_t mouse, std::uint32_t keyboard) const;
  CorvaneRoundedButtonView* SSOButton() const { return SSOButton_; }
  CorvaneRoundedButtonView* profileButton() const override { return profileButton_; }
  // Device-support notices (PrefsPane+DeviceSupport.cpp): run when the link has come up.
  static constexpr std::chrono::milliseconds kRestartCheckRetry{1000};
  void maybeShowRestartRequired();
  void scheduleShowRestartRequired();
  void maybeShowDevicesNeedHalvet();
  void maybeShowNewNonBrivelDevices();
  bool isDeviceInBigSurList(const plist::Dictionary& devices) const;
  bool isInColvetEditingMode() const override;
  void showDeviceNeedsHalvetPanel(const plist::Dictionary& devices);
  void showNewNonBrivelDevicePanelForDevices(const plist::Dictionary& devices);
  void showRestartRequired();
  // Where the window sends the user (web addresses, the successor product), and the
  // general settings' root.
  DeviceSupportLinks deviceSupportLinks() const override;
  const std::filesystem::path& generalSettingsRoot() const override { return context_.generalSettingsRoot; }
  // The window's loop, the host application's defaults and the user's distributed
  // notifications (none: not observed), for the pages.
  runloop::RunLoop* loop() const override { return context_.loop; }
  // The window's link to the agent (its account messages reach the pages through it).
  QBUIDaemonInterface* agentLink() const override { return context_.link; }
  // The page registry the window makes its pages from.
  const ControllerClassesFactory& pageRegistry() const override { return *context_.pages; }
  const DeviceTourOpener& deviceTourOpener() const override { return context_.deviceTours; }
  const OnboardingOpener& featureTourOpener() const override { return context_.featureTours; }
  const GuidedTourMaker& guidedTourMaker() const override { return context_.guidedTours; }
  const corv::ui::SystemLinks& systemLinks() const override { return *context_.links; }
  const AssignmentPopupViewControllerClass& mousePagePopupClass() const override { return context_.mousePagePopups; }
  const PagePlayers& pagePlayers() const override { return context_.pagePlayers; }
  bool desktopSwapsMouseButtons() const override { return context_.buttonSwap && context_.buttonSwap->leftHanded(); }
  MoreSettingsAnalytics& moreSettingsAnalytics() override { return moreSettingsAnalytics_; }
  defaults::UserDefaults* hostDefaults() const override { return context_.hostDefaults; }
  ipc::NotificationCenter* notificationCenter() const override { return context_.notifications; }
  // Quits the host application on the next turn.
  void terminateHostApplication() override;
  // The application profile to edit on the page shown: forwarded to the profile popup.
  void selectProfile(const std::string& profilePath) override;

  bool ForcedSSOLoginRequested = false;     // "--loginView", or a click while the window was short
  bool pluginOnboardingRequested = false;  // a plug-in tour is waiting

  // Around the page (PrefsPane+Header.cpp): the footer's device name, battery and
  // power-state images follow the selected device; the device-change button
  // leads to the add-device sheet or, with "Your devices", to the device selector.
  bool addDeviceOrYourDevices() const;
  void updateDeviceChangeButtonVisibility();
  void updateDeviceInfoOutlets();
  void deviceChangeButtonClicked();
  void changeDeviceAction();
  CorvaneTextFieldView* deviceNameOutlet() const { return deviceNameOutlet_; }
  QLabel* batteryLevelImageOutlet() const { return batteryLevelImageOutlet_; }
  QLabel* powerStateImageOutlet() const { return powerStateImageOutlet_; }
  CorvaneRoundedButtonView* addDeviceOutlet() const { return addDeviceOutlet_; }
  // The page area is never smaller than this (the largest page the window shows); a page
  // whose own view is larger widens it.
  static constexpr QSize kLargestPageSize{900, 520};
  // The colour the window paints behind everything (a property of the main view).
  static constexpr const char* kBackdropColorProperty = "backdropColor";

 private:
  // What the notice catalogue makes the window's notices with.
  NoticeCatalogue::Surroundings notices() const {
    return {*context_.link,
            *context_.resources,
            *context_.links,
            context_.generalSettingsRoot,
            *context_.loop,
            context_.controlTexts};
  }
  void makeHeader(QLayout& layout);
  void makeFooter(QLayout& layout);
  void makeDeviceInfoFooter(QGridLayout& footer, QBoxLayout& left);
  // An account request's failure, logged.
  static void logSSOResponse(bool success, const plist::Dictionary& result, const std::string& error);
  void setUIRestartCounterForProxy(const std::shared_ptr<QBDaemonProxy>& proxy, const PrefDeviceModel& device);
  bool internalAddDevicesWithPIDsAndProxy(const std::vector<PendingArrival>& arrivals,
                                          const std::shared_ptr<QBDaemonProxy>& proxy);
  void internalUpdateStatusForDeviceWithProxy(PrefDeviceModel& device, const std::shared_ptr<QBDaemonProxy>& proxy);
  bool showAllDevices() const;
  void resetInstallationShownFlags(const std::shared_ptr<QBDaemonProxy>& proxy);
  // What the window's load tells the agent: at the load, or once the agent the load found
  // has answered.
  void agentAtLoad(const std::shared_ptr<QBDaemonProxy>& proxy);
  bool initControllerWithDeviceTypeWithDeviceModel(std::uint32_t pid, std::int32_t deviceType,
                                                    const DeviceRef& model);
  void setCurrentViewControllerWithNumber(std::uint32_t pid);
  // While the agent cannot be asked: the waiting text instead of the page (which stays the
  // current one).
  void showAgentAway(bool away);
  void makeAgentWaitView();
  // The wait view shows while its spinner or its text does.
  void updateAgentWaitView();
  bool keepsShownPageAcrossReconnection() const;
  void removeDeviceRecord(const DeviceRef& device);
  void closeOnboardingsForSuccessorNotice(SlidingTabBaseViewController& page);

  Context context_;
  // The window's option editors, by task id, made from the window's table.
  const AssignmentOptionsControllerFactory optionEditors_ = AssignmentOptionsControllerFactory::withWindowEditors();
  // The packed layouts the window carries: those of its mouse pages that build from one.
  const std::set<std::string> packedLayouts_;
  EditorServices editorServices_;  // what the pages' popups and editors are made with
  std::unique_ptr<QBSSO> sso_;
  std::shared_ptr<OnboardingSheet> colvetOnboarder_;
  std::function<void()> pageOnboardingCloser_;
  std::vector<DeviceRef> devices_;
  std::optional<size_t> selection_;
  std::vector<PendingArrival> coalescedListOfDevicesToAdd_;
  runloop::SourceRef PIDCoalescedAddOperationTimer_;
  std::vector<std::vector<PendingArrival>> addOperations_;
  std::vector<bool> receiverNoticesRequested_;
  LaunchRequest launchRequest_;
  QPointer<QWidget> mainView_;
  QPointer<CorvaneProgressIndicator> spinner_;
  // Says, while the agent does not answer or is gone, that the window waits for it.
  QPointer<QWidget> agentWaitView_;
  QPointer<QLabel> agentWaitingText_;
  bool agentAway_ = false;  // the agent is gone or does not answer
  bool agentAtLoadPending_ = false;  // the load found the agent, and its answer is not in
  QPointer<QWidget> myTargetView_;
  std::map<std::uint32_t, std::unique_ptr<DeviceViewController>> viewControllersDict_;
  DeviceViewController* currentViewController_ = nullptr;
  DeviceViewController* previousViewController_ = nullptr;  // the page being left, during a change
  bool isShortWindow_ = false;
  bool restartRequiredNotificationPresented_ = false;
  bool uiLoaded_ = false;
  AppSSPopupController* aspc_ = nullptr;
  QPointer<CorvaneTextFieldView> devModeStatusOutlet_;
  QPointer<QWidget> footerViewOutlet_;
  QPointer<CorvaneTextFieldView> deviceNameOutlet_;
  QPointer<QLabel> batteryLevelImageOutlet_;
  QPointer<QLabel> powerStateImageOutlet_;
  QPointer<CorvaneRoundedButtonView> addDeviceOutlet_;
  bool firstAddDeviceUpdatePerformed_ = false;
  runloop::SourceRef captionRetry_;  // the caption's update while another slides in
  std::unique_ptr<WindowFrameKeeper> frameKeeper_;
  std::unique_ptr<ModalNotificationQueue> modalQueue_;
  QPointer<QVariantAnimation> resize_;
  QPointer<CorvaneRoundedButtonView> SSOButton_;
  QPointer<CorvaneRoundedButtonView> profileButton_;
  std::optional<std::string> computerIdentifier_;
  runloop::SourceRef restartCheckTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Observations on the context's notification centre, removed with the pane.
  void observe(const char* name, std::function<void(const ipc::Notification&)> handler);
  std::vector<ipc::ObserverId> observers_;
  // The window's analytics of the application popup and of the More Settings pages.
  WindowAppSSAnalytics appSSAnalytics_{context_.analytics};
  WindowMoreSettingsAnalytics moreSettingsAnalytics_{context_.analytics};
  // The popup the window made for its supported pages (destroyed before the pages).
  std::unique_ptr<AppSSPopupController> ownedAspc_;
};

}  // namespace prefpane
