#pragma once
// The application-specific settings popup of the device pages: the window holds one and
// attaches it to the supported page shown. In it the user switches the device's
// application-specific settings ("profilesEnabled") on or off, picks the profile the page
// edits (all applications or one application), adds and removes application profiles and,
// on models with plug-in profiles, installs ready-made ones. Everything lives in the agent;
// the popup asks for the agent afresh before each step and skips the step without one.
//
// The page edits the profile of its currentConfiguredProfilePath ("" for all applications);
// after a change the popup asks the page to refresh. The popup floats over the window's
// preference view and shows one of three panels: 0 the instructions (settings off), 1 the
// profile list, 2 the applications that can get a profile.
//
// Main thread, except the application list's computation, which runs on a worker thread of
// the popup's under the process-wide list lock and hands its lists to the main thread.
//
// Its method groups live in files of their own: AppSSPopupController.cpp (attach, show, the
// switch, the button), +Layout.cpp (view, placement, panels), +Applications.cpp (the list,
// adding and removing profiles), +Tables.cpp (the tables' rows and selection).

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/AppSS/AppSSAgent.h"
#include "Mac/PreferencePane/AppSS/AppSSAnalytics.h"
#include "Mac/PreferencePane/AppSS/AppSSAnimator.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationDiscovery.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/AppSS/AppSSInstallMirelleProfilesButton.h"
#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"
#include "Mac/PreferencePane/AppSS/AppSSListWorker.h"
#include "Mac/PreferencePane/AppSS/AppSSMainThreadInbox.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupGeometry.h"
#include "Mac/PreferencePane/AppSS/AppSSTableView.h"
#include "Mac/PreferencePane/AppSS/QBUIAppCheckBoxCellView.h"
#include "Mac/PreferencePane/AppSS/QBUIAppSSTableCellView.h"
#include "Mac/PreferencePane/AppSS/QBUIBadge.h"
#include "Platform/plist/Value.h"

class QBUIThumbSwitch;
class QGraphicsOpacityEffect;

namespace prefpane {

class PaneResources;

class DeviceViewController;
class QBUIDaemonInterface;

inline constexpr const char* kDaemonKeyProfilesEnabled = "profilesEnabled";

class AppSSPopupController : public QObject,
                             public CorvaneRectangularPopupViewDelegate,
                             public QBUIAppSSTableCellViewDelegate,
                             public QBUIAppCheckBoxCellViewDelegate {
 public:
  struct Context {
    // The window's link: `agent` and `workerAgent` ask through it when not given. Neither
    // given nor a link: the agent cannot be reached.
    QBUIDaemonInterface* link = nullptr;
    // The agent for a step on the main thread; null: it cannot be reached now.
    std::function<AppSSAgentRef()> agent;
    // The agent for one list computation, asked on the main thread and used on the list
    // worker's thread only; null: unreachable.
    std::function<AppSSAgentRef()> workerAgent;
    // Where the applications are; empty: this desktop's.
    std::function<AppSSDiscoveryEnvironment()> discovery;
    AppSSAnimator* animator = nullptr;    // null: Qt's animations
    AppSSAnalytics* analytics = nullptr;  // required: where the popup's usage events go
    // The account service's settings-changed report, the window's delete confirmation and
    // background shade: the window that makes the popup fills those it is not given;
    // empty: none.
    std::function<void()> settingsChanged;
    std::function<void(const QString& name)> showDeleteConfirmation;
    std::function<void(bool show)> showBackgroundShade;
    // Hands a page the plug-ins whose ready-made profiles it installs; empty: the page's
    // own installProfiles.
    std::function<void(DeviceViewController& page, const std::vector<std::string>& guids)> installProfiles;
    // The keyboard modifiers held now; empty: the application's.
    std::function<Qt::KeyboardModifiers()> modifiers;
    // The open panel: shows it over `window` and reports the chosen file (none: cancelled);
    // `enabled` tells which files can be chosen. Empty: a file dialog.
    std::function<void(QWidget* window, std::function<bool(const std::string&)> enabled,
                       std::function<void(std::optional<std::string>)> done)>
        openPanel;
  };

  // The devices whose pages offer application profiles, and those with plug-in profiles.
  static bool isSupportedForDeviceId(std::uint32_t productId);
  static bool pluginsAreSupportedForDeviceId(std::uint32_t productId);

  // Its pictures and texts are the window's `resources`, which outlive it. A context without
  // analytics is refused (std::invalid_argument).
  AppSSPopupController(QWidget* frontmostView, const PaneResources& resources, Context context);
  ~AppSSPopupController() override;

  // The window shell's calls.
  void setAssociatedDeviceVC(DeviceViewController* page);
  DeviceViewController* associatedDeviceVC() const { return associatedDeviceVC_; }
  bool showAppSSPopup();
  virtual void selectProfile(const std::string& profilePath);
  void clearAppSSEnabledCache() { appSSEnabledCached_ = false; }
  void populateUIWithEnabledPrefs();
  virtual std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() const;
  virtual std::optional<std::string> userFriendlyNameOfProfileCurrentlyBeingEdited() const;
  virtual void applicationProfileRemovalWasConfirmed();
  virtual void applicationProfileRemovalWasCanceled() {}
  void setHidden(bool hidden) { isHidden_ = hidden; }
  bool isHidden() const { return isHidden_; }

  // The pages' calls.
  virtual void updateBadge() { updateBadgeAndEnableAppSpecificSettings(false); }
  void updateBadgeAndEnableAppSpecificSettings(bool enable);
  void setProfileBeingEditedToAllApplications();
  std::size_t numberOfProfiles() const;
  std::size_t numberOfRemainingApplications() const;
  std::size_t numberOfRemainingMirelleApplications() const;

  // State.
  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  bool pluginsAreSupported() const { return pluginsAreSupportedForDeviceId(modelId_); }
  bool areAppSSEnabled();
  bool allApplicationsSelected() const;
  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t unitId() const { return unitId_; }
  std::uint32_t extendedModelId() const { return extendedModelId_; }
  const std::optional<AppSSList>& deviceProfilesList() const { return deviceProfilesList_; }
  const std::optional<AppSSList>& finalListOfApplications() const { return finalListOfApplications_; }
  const std::map<std::string, plist::Dictionary>& dictBundleURLtoPluginInfo() const { return dictBundleURLtoPluginInfo_; }
  const std::map<int, bool>& markedForInstall() const { return markedForInstall_; }
  std::optional<AppSSList> mirellePotentials() const;
  // Badge updates sent to the list worker and not yet back on the main thread.
  int pendingListComputations() const { return pendingComputations_; }

  // The views (made by loadNibIfNecessary).
  CorvaneRectangularPopupView* popupView() const { return popupView_; }
  QBUIThumbSwitch* enableSwitch() const { return enableAppSpecificSettingsThumbSwitch_; }
  QLabel* allApplicationsDisabledImage() const { return allApplicationsDisabledImage_; }
  AppSSTableView* appListTableView() const { return appListTableView_; }
  AppSSTableView* runningAppListTableView() const { return runningAppListTableView_; }
  QBUIBadge* badge() const { return badge_; }
  AppSSInstallMirelleProfilesButton* installMirelleProfilesButton() const { return installMirelleProfilesButton_; }
  double popupAlpha() const { return alpha_; }
  unsigned shownPanel() const;
  // The popup's frame in the frontmost view's unflipped coordinates.
  AppSSFrame popupFrame() const { return frame_; }
  const AppSSPanelHeights& panelHeights() const { return heights_; }
  double panelHeight(unsigned index) const { return panelHeight_[index]; }
  double slidingLeadingConstant() const { return slidingLeading_; }
  double switchTopConstant() const { return switchTop_; }
  bool switchAnchoredToPanel2() const { return switchAnchoredToPanel2_; }

  // Layout.
  bool loadNibIfNecessary();
  void switchToPanelAtIndex(unsigned index);
  void updateViewGeometryToAccountForScrollBarsInTableView(AppSSTableView* table);

  // Applications and profiles.
  AppSSComputedLists updatedFilteredApplicationsList();
  void addNewProfile();
  void addNewProfileUsingOpenPanel();
  bool panelShouldEnablePath(const std::string& path) const;
  void addNewProfileInDaemonForApplicationAtPath(const std::string& path);
  void installMirelleProfiles();
  void deleteButtonWasClickedOnCell(QBUIAppSSTableCellView* cell) override;

  // Tables.
  int numberOfRowsInTableView(const AppSSTableView* table) const;
  double heightOfRow(const AppSSTableView* table, int row) const;
  QWidget* viewForRow(AppSSTableView* table, int row);
  bool shouldSelectRow(AppSSTableView* table, int row);
  void selectionShouldChange(AppSSTableView* table);
  void selectionDidChange(AppSSTableView* table);
  void checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) override;
  void reloadTable(AppSSTableView* table);
  void setColoringForCell(QWidget* cell, bool highlighted) const;
  void setColoringForBasicCell(QWidget* cell, bool highlighted) const;
  void setColoringForCellAtRow(int row, bool highlighted) const;

  // Popup view.
  void popupDidDismiss(CorvaneRectangularPopupView* popup) override;
  void dismissPopup();

  void enableAppSpecificSettingsSwitchWasChanged();

 private:
  // The associated page installs the plug-ins' ready-made profiles.
  void installProfilesOnPage(const std::vector<std::string>& guids);
  AppSSAgentRef agent() const;
  AppSSAnalytics& analytics() const;
  AppSSAnimator& animator() const;
  CorvaneRoundedButtonView* pageButton() const;
  const std::optional<AppSSList>& listOf(const AppSSTableView* table) const;
  std::string currentProfilePath() const;

  void internalShowPopup();
  void getProfileDataAndUpdateUI(bool updateUI, bool enabled);
  void selectActiveApplicationPrefs();
  void setApplicationTitle(const QString& title, const std::optional<QPixmap>& image,
                           const std::optional<QPixmap>& hoveredImage, bool allApplications, bool enabled);
  void updateAppSettingsButtonToReflectProfile(const std::optional<std::string>& path, bool enabled);
  void updateVCUIForAllProfiles(bool allApplications, bool enabled);
  std::optional<std::string> appFriendlyNameForAppPath(const std::optional<std::string>& path) const;
  void storeEnabledPrefsWithUIValues();
  void reportSettingsChanged();
  void setBackgroundEnabled(bool enabled);
  void setPageButtonBadge(bool show);
  // Hands the computed lists to the controller (main thread).
  void takeComputedLists(AppSSComputedLists lists);
  void startBadgeComputation(bool enable);
  void finishBadgeComputation(bool enable, AppSSComputedLists lists);

  void buildNib();
  // Places the popup at the page's button (its height kept), in the window's colours.
  void placeAtButton();
  void applyLayout();
  // How far down the frontmost view the popup's placement starts: below the shown page's tab
  // row, which the popup must leave in sight; 0 without one.
  int tabRowBottom() const;
  void setAlpha(double alpha);
  void fitSwitchToPanelHeight(double height);
  std::optional<QPixmap> profileIcon(const plist::Dictionary& profile) const;
  // The icon of the application a profile at `path` was made for (`identifier`: its desktop
  // file id, empty when unknown), and of a desktop entry, at 32 points; an entry whose icon
  // is not installed gets a generic one.
  std::optional<QPixmap> applicationIcon(const std::string& path, const std::string& identifier) const;
  std::optional<QPixmap> entryIcon(const std::string& desktopFile) const;

  QPointer<QWidget> frontmostView_;
  DeviceViewController* associatedDeviceVC_ = nullptr;
  QPointer<QWidget> hostingView_;
  const PaneResources& resources_;
  Context context_;
  AppSSPanelHeights heights_;
  std::uint32_t extendedModelId_ = 0;
  std::uint32_t unitId_ = 0;
  bool popupNibWasLoaded_ = false;
  bool popupViewShouldAppearWhenConstructed_ = false;
  bool appSSEnabledCached_ = false;
  bool appSSEnabled_ = false;
  bool isHidden_ = false;
  bool enabled_ = false;
  std::uint32_t modelId_ = 0;

  // The nib's views.
  QPointer<QWidget> nibContentView_;
  QWidget* clipView_ = nullptr;
  QWidget* slidingContainerView_ = nullptr;
  std::array<QWidget*, 3> panels_{};
  QWidget* panel2ContainerView_ = nullptr;
  QBUIThumbSwitch* enableAppSpecificSettingsThumbSwitch_ = nullptr;
  QLabel* enableAppSpecificSettingsText_ = nullptr;
  QLabel* customSettingsTitleText_ = nullptr;
  QLabel* customSettingsDescriptionText_ = nullptr;
  QLabel* allApplicationsDisabledImage_ = nullptr;
  QLabel* allApplicationsDisabledText_ = nullptr;
  AppSSTableView* appListTableView_ = nullptr;
  AppSSTableView* runningAppListTableView_ = nullptr;
  // Which row of each table the pointer is over, handed to the rows as they are made: the
  // label, profile and application rows, and the candidate rows with a check box.
  QBUIAppSSTableCellView::HoverRegistry hoveredRows_;
  QBUIAppBasicCellView::HoverRegistry hoveredCandidates_;
  QPointer<AppSSInstallMirelleProfilesButton> installMirelleProfilesButton_;
  QPointer<QWidget> installMirelleProfilesButtonContainer_;
  QPointer<QBUIBadge> badge_;
  QPointer<CorvaneRectangularPopupView> popupView_;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  // The layout's constraints.
  double slidingLeading_ = 0;
  std::array<double, 3> panelHeight_{};
  double switchTop_ = 0;
  bool switchAnchoredToPanel2_ = false;
  AppSSFrame frame_;
  // Whether the popup opened above its button (it grows upwards), and the height it has there.
  bool growsUpward_ = false;
  double placementRoom_ = 0;
  double alpha_ = 0;

  std::map<std::string, plist::Dictionary> dictBundleURLtoPluginInfo_;
  std::optional<AppSSList> deviceProfilesList_;
  std::optional<AppSSList> finalListOfApplications_;
  std::uint64_t markedForRemoval_ = 0;
  std::optional<std::string> pathMarkedForRemoval_;
  std::map<int, bool> markedForInstall_;
  int pendingComputations_ = 0;
  // Where the list computations hand their lists back.
  std::unique_ptr<AppSSMainThreadInbox> inbox_;
  std::unique_ptr<AppSSListWorker> worker_;  // made on the first computation
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
