#pragma once
// The guided tour of one device family (a DeviceTourRow): a sheet of the window's queue
// whose pages are the intro, the tutorial presentation, the application scan, the list of
// applications and the all-set page. It comes up once its presentation has preloaded (at
// once when there is none), opens the page its initial state asks for, records the unit's
// first onboarding session with the agent and, when it ends, refreshes the window's
// application-specific settings popup (switching them on after the unit's first tour).
//
// Diagram of the states (see TourState.h):
//   0 --Continue--> 1 (no presentation: 2)
//   1 --"done"--> 2 ; "proceed" without done: ends (1), no record ; close/back/Escape: cancel, record
//   3, 6, 8, 9 --main button--> 10 (closes instead when only here for the tutorials)
//   7 --Continue--> 10 ; 7 --left--> try again ; any other --left--> cancel, no record
//   10 --Continue or main button--> closes (0)
//   any --close button--> cancel (1), record
//
// Main thread.

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/PreferencePane/AppSS/QBUIAppCheckBoxCellView.h"
#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceTourRow.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginEntry.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourState.h"
#include "Platform/runloop/RunLoop.h"

namespace onboarder::tours {

class DeviceOnboardingViewController : public prefpane::OnboardingViewController,
                                       public TourPresentationDelegate,
                                       public QBUIAppCheckBoxCellViewDelegate,
                                       public std::enable_shared_from_this<DeviceOnboardingViewController> {
 public:
  // Who asked the tour to cancel: the dismissal record is made only with a sender, and
  // names the close button apart. The list's right button and the tour itself send the
  // install command too.
  enum class Sender { kNone, kCloseButton, kTour, kRightButton };

  // The name of the plug-in install notification and the results' keys.
  static constexpr const char* kPluginInstallNotification = "com.corvane.manager.brivel.plugin_install_notification";
  static constexpr const char* kResultPlugInGuid = "PlugInGuid";
  static constexpr const char* kResultPlugsetterResult = "PlugsetterResult";
  static constexpr const char* kResultNoTimerReschedule = "NoTimerReschedule";
  // The wait for each missing result.
  static constexpr runloop::Duration kResultWaitPerPlugin = std::chrono::seconds(30);

  // initWithModelId:withUnitId:withExtendedId: of the row's class.
  DeviceOnboardingViewController(const DeviceTourRow& row, std::uint32_t modelId, std::uint32_t unitId,
                                 std::uint32_t extendedId, TourServices services);
  // The tour of the class named; null for a name of no device tour.
  static std::shared_ptr<DeviceOnboardingViewController> tourWithClassName(
      const std::string& className, std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedId,
      TourServices services);
  ~DeviceOnboardingViewController() override;

  const char* className() const override { return row_.className; }
  const DeviceTourRow& row() const { return row_; }
  std::uint32_t deviceModelId() const { return deviceModelId_; }
  std::uint32_t deviceUnitId() const { return deviceUnitId_; }
  std::uint32_t extendedId() const { return extendedId_; }

  std::int32_t onboardingState() const { return onboardingState_; }
  virtual void setOnboardingState(std::int32_t state);
  bool firstRun() const { return firstRun_; }
  bool searchingCancelRequest() const { return searchingCancelRequest_->load(); }
  bool justHereToWatchTutorials() const { return justHereToWatchTutorials_; }
  const std::optional<std::set<std::string>>& preselectedProfiles() const { return preselectedProfiles_; }
  // The plug-ins chosen beforehand (repeats collapse); none keeps the tour's choice as it is.
  void preselectProfiles(const std::optional<std::vector<std::string>>& guids);
  void preselectProfiles(std::set<std::string> guids) { preselectedProfiles_ = std::move(guids); }
  const std::optional<TourPluginList>& arrayPlugins() const { return arrayPlugins_; }
  const plist::Array& dictPluginsToInstall() const { return dictPluginsToInstall_; }
  const std::optional<std::vector<std::string>>& arrayPluginInstallerNotificationsReceived() const {
    return arrayPluginInstallerNotificationsReceived_;
  }
  bool pluginInstallerTimerRunning() const { return pluginInstallerTimer_ && pluginInstallerTimer_->active(); }
  TourPresentation* onboarderCore() const { return onboarderCore_.get(); }

  // The sheet's parts (after activation).
  QStackedWidget* tabView() const { return tabView_; }
  QLabel* deviceImageViewOutlet() const { return deviceImage_; }
  QLabel* titleText() const { return titleText_; }
  QLabel* subTitleText() const { return subTitleText_; }
  QLabel* searchingAppsText() const { return searchingAppsText_; }
  CorvaneProgressIndicator* spinner() const { return spinner_; }
  CorvaneRoundedButtonView* continueButton() const { return continueButton_; }
  CorvaneRoundedButtonView* closeButton() const { return closeButton_; }
  CorvaneRoundedButtonView* leftButton() const { return leftButton_; }
  CorvaneRoundedButtonView* rightButton() const { return rightButton_; }
  CorvaneRoundedButtonView* optimizedAppsButton() const { return optimizedAppsButton_; }
  CorvaneRoundedButtonView* tryAgainButton() const { return tryAgainButton_; }
  QTableWidget* optimizedAppsTableView() const { return optimizedAppsTableView_; }
  QLabel* optimizedAppsTitle() const { return optimizedAppsTitle_; }
  CorvaneWebKitTextField* optimizedAppsDescription() const { return optimizedAppsDescription_; }
  QStackedWidget* tabViewOneOrTwoButtonLayout() const { return buttonLayout_; }
  // The row's cell as it is (none is made).
  QBUIAppCheckBoxCellView* cellAtRow(int row) const;

  void activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion, QWidget* parent) override;
  void sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode, std::optional<bool> context) override;

  void setupOnboardingTutorial();
  void showTutorial();
  void showAppScanAppPage();
  void showAppTutorialsPage();
  // The application scan: a walk over the catalogue on a worker, whose outcome only the
  // tour's latest scan applies.
  void startSearchingForOptimizedApps();
  void updateFoundApps(std::int32_t count);
  void updateFoundAppsHowManyExisting(std::int32_t found, std::int32_t existing);

  // The list of found applications: one row per catalogue record, never selected.
  void reloadOptimizedApps();
  QBUIAppCheckBoxCellView* viewForRow(int row);
  void checkExistingApps();
  void grayoutUnselectedApps();

  // The choice.
  void checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) override;
  bool areAppsSelected() const;
  bool areAllAppsSelected() const;
  bool wasDuplicateSelected();

  // The installation and its results.
  void proceedToInstallProfiles();
  plist::Dictionary fillPluginToInstallWithForIndexAndModelID(const TourPluginEntry& entry, std::size_t index,
                                                              std::uint32_t modelId) const;
  void startPluginInstallerTimer();
  void stopPluginInstallerTimer();
  void installResult(const plist::Dictionary& userInfo);

  virtual void onContinueClicked();
  virtual void onLeftButtonClicked();
  virtual void onInstallProfilesClicked(Sender sender = Sender::kNone);
  void onTryAgainClicked();
  void closeSheet() override;
  // Without a sender: the queue's removal, the left button, the list's Cancel.
  void cancelSheet() override { cancelSheetWithSender(Sender::kNone); }
  virtual void cancelSheetWithSender(Sender sender);
  void linkClicked(const QUrl& url);

  // The presentation ends.
  void closeOnboarderHint(std::int32_t hint) override;
  void closeOnboarder() override { closeOnboarderHint(0); }

 protected:
  QWidget* loadSheet() override;
  // The dial keyboard's tour differs in its texts, its button bar and its tutorials.
  bool dialTour() const { return isDialTour(row_); }
  const TourListTexts& listTexts() const { return dialTour() ? kDialTourListTexts : kDeviceTourListTexts; }
  // The install step of the install command: the duplicate notice, the installation, or
  // the all-set page when nothing is chosen.
  void installStep();
  // Brings the sheet up through the modal-sheet base.
  void activateBaseSheet(CompletionBlock completion, QWidget* parent);

  void buildPages(QWidget* sheet);
  void setDevicePicture(bool retina);
  void setSearchingLine();
  // Drops the presentation; it goes on a later turn (it may be in the middle of a call).
  void releasePresentation();
  void loadPluginCatalogue();
  void onScanningComplete(std::uint64_t scan, std::optional<std::set<std::string>> preselection);
  void allSetStep();
  void pluginInstallerTimerFired();
  // The result icon at the row's right end.
  void addResultIcon(QBUIAppCheckBoxCellView* cell, bool success);
  static void removeResultIcons(QBUIAppCheckBoxCellView* cell);
  QImage listIcon(const TourPluginEntry& entry, bool greyed);
  void setListTexts(const char* title, const char* description, const char* button);
  bool developerMode();
  std::string text(const char* key) const;
  // On the next turn of the window's loop.
  void later(std::function<void()> block);
  // Turns the sheet to that page; false when the sheet is gone (closed with its window
  // before a delayed step came to it).
  bool showPage(int page);

  const DeviceTourRow& row_;
  std::uint32_t deviceModelId_;
  std::uint32_t deviceUnitId_;
  std::uint32_t extendedId_;
  TourServices services_;
  std::int32_t onboardingState_ = 0;
  // Read by the scan's worker.
  std::shared_ptr<std::atomic<bool>> searchingCancelRequest_ = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t latestScan_ = 0;
  plist::Array dictPluginsToInstall_;
  std::optional<std::vector<std::string>> arrayPluginInstallerNotificationsReceived_;
  runloop::SourceRef pluginInstallerTimer_;
  ipc::ObserverId installObserver_ = ipc::kNoObserver;
  std::map<qint64, QImage> darkenedIcons_;
  bool firstRun_ = false;
  bool justHereToWatchTutorials_ = false;
  std::optional<std::set<std::string>> preselectedProfiles_;
  std::optional<TourPluginList> arrayPlugins_;
  std::unique_ptr<TourPresentation> onboarderCore_;
  // Brings the sheet up; set until the presentation has loaded.
  std::function<void()> pendingActivation_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  QPointer<QStackedWidget> tabView_;
  QPointer<QStackedWidget> buttonLayout_;
  QPointer<QLabel> deviceImage_, titleText_, subTitleText_, searchingAppsText_, optimizedAppsTitle_;
  QPointer<CorvaneWebKitTextField> optimizedAppsDescription_;
  QPointer<CorvaneProgressIndicator> spinner_;
  QPointer<CorvaneRoundedButtonView> continueButton_, closeButton_, leftButton_, rightButton_, optimizedAppsButton_,
      tryAgainButton_;
  QPointer<QTableWidget> optimizedAppsTableView_;
  // Which row of the list the pointer is over, handed to the rows as they are made.
  QBUIAppBasicCellView::HoverRegistry hoveredApps_;
  QPointer<QWidget> tutorialPage_;
  std::unique_ptr<QObject> linkDelegate_;
  std::optional<std::string> searchingLine_;
};

}  // namespace onboarder::tours
