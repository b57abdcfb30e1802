// AppSSPopupController: attaching to a page, showing and dismissing, the enable switch,
// the profile list and the page's button.

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "Mac/Common/Gui/NSBundle+Icon.h"
#include "Mac/CorvUIControls/ColorUtils.h"
#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/KeyboardWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

namespace prefpane {

namespace {

// The size is part of the type and has to match the entries: with fewer entries than 46 the rest
// would be filled with zeros, and the id 0 would count as supported. More entries do not compile.
constexpr std::array<std::uint32_t, 46> kApplicationProfileDevices = {
    0x400F,  0x4012,  0x2B028, 0x2B02D, 0x2B02F, 0x2B030, 0x2B363, 0x2B364, 0x2B365, 0x2B369, 0x2B36A, 0x2B36E,
    0x41017, 0x4101A, 0x4101B, 0x4101D, 0x41024, 0x41025, 0x41028, 0x4406D, 0x44094, 0x6B012, 0x6B013, 0x6B015,
    0x6B017, 0x6B018, 0x6B019, 0x6B01A, 0x6B01B, 0x6B01D, 0x6B01E, 0x6B01F, 0x6B023, 0x6B025, 0x6B027, 0x6B350,
    0x6B353, 0x6B359, 0x6B35A, 0x6B35B, 0x6B361, 0x8C062, 0x8C069, 0x8C093, 0x8C408, 0xEB020,
};
// Each of these eight ids also stands in the table above, so a device with plugin profiles
// supports application profiles as well. Keep it so when adding one.
constexpr std::array<std::uint32_t, 8> kPluginProfileDevices = {0x6B350, 0x6B023, 0x2B028, 0x6B025,
                                                                 0x2B02D, 0x6B01D, 0x2B365, 0x2B030};

template <std::size_t N>
bool contains(const std::array<std::uint32_t, N>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Uses the overload with an error code, so a path that cannot be examined counts as missing
// instead of throwing. An empty path is missing too.
bool fileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// The button's pictures are drawn among the window's own.
std::optional<QPixmap> bundleImage(const PaneResources& resources, ControlPicture picture) {
  return controlPicture(resources, picture, qGuiApp && qGuiApp->devicePixelRatio() > 1.0);
}

// The pages with hotspots enable their swap-buttons control only for one application.
void tellPageAboutSelection(DeviceViewController* page, bool flag) {
  // The flag is true for all applications and false for a single one. A null page, or one of
  // another kind, passes both casts as null and is left alone.
  if (auto* mouse = dynamic_cast<MouseWithHotspotsBaseController*>(page))
    mouse->userSelectedAllAplicationsOrSpecificProfile(flag);
  else if (auto* keyboard = dynamic_cast<KeyboardWithHotspotsBaseController*>(page))
    keyboard->userSelectedAllAplicationsOrSpecificProfile(flag);
}

// The button's title cut at its end with an ellipsis where the whole would not leave its
// images room in the button (the image beside the title would be pushed out of sight); the
// whole title is then the button's tool tip.
void showTitleInButton(CorvaneRoundedButtonView& button, const QString& title) {
  button.setTitle(title);
  // Measures the title the button has at the moment, so each attempt has to be set on the button
  // before asking.
  const auto fits = [&] { return button.intrinsicWidth() <= button.width(); };
  if (fits() || title.isEmpty()) {
    button.setToolTip(QString());
    return;
  }
  // The longest beginning that fits with the ellipsis.
  const QString ellipsis(QChar(0x2026));
  // Searches by halving: `fitting` characters are taken to fit and `tooLong` are known not to. If
  // 6 of 10 fit, it tries 5 (fits), 7 (too long) and 6 (fits), and stops as the two are
  // neighbours.
  qsizetype fitting = 0, tooLong = title.size();
  while (tooLong - fitting > 1) {
    const qsizetype middle = (fitting + tooLong) / 2;
    button.setTitle(title.left(middle).trimmed() + ellipsis);
    (fits() ? fitting : tooLong) = middle;
  }
  // Set once more, since the last attempt may have been one that was too long. If not even one
  // character fits, the ellipsis stands alone. Trimming avoids a blank before it.
  button.setTitle(title.left(fitting).trimmed() + ellipsis);
  button.setToolTip(title);
}

}  // namespace

bool AppSSPopupController::isSupportedForDeviceId(std::uint32_t productId) {
  return contains(kApplicationProfileDevices, productId);
}

bool AppSSPopupController::pluginsAreSupportedForDeviceId(std::uint32_t productId) {
  return contains(kPluginProfileDevices, productId);
}

AppSSPopupController::AppSSPopupController(QWidget* frontmostView, const PaneResources& resources, Context context)
    : frontmostView_(frontmostView), resources_(resources), context_(std::move(context)) {
  // Analytics are the one part of the context with no default. analytics() dereferences the
  // pointer without a test and relies on this check. It comes before the badge is created, so a
  // throw leaves nothing behind.
  if (!context_.analytics) throw std::invalid_argument("the application popup needs the analytics it reports to");
  if (!context_.agent)
    context_.agent = [link = context_.link]() -> AppSSAgentRef { return link ? appSSAgentOf(*link) : nullptr; };
  // The worker thread gets an agent of its own kind, apart from the one used on the main thread.
  // Both functions return null when there is no link, and callers have to expect that.
  if (!context_.workerAgent)
    context_.workerAgent = [link = context_.link]() -> AppSSAgentRef {
      return link ? appSSAgentForAnotherThreadOf(*link) : nullptr;
    };
  if (!context_.discovery) context_.discovery = [] { return AppSSDiscoveryEnvironment::fromEnvironment(); };
  // Starts without a parent. It belongs to the controller until viewForRow() puts it into a cell.
  badge_ = new QBUIBadge();
}

// The worker goes first, while the inbox it posts to still exists, and both go before the popup,
// so no computed list arrives at widgets already deleted.
AppSSPopupController::~AppSSPopupController() {
  *alive_ = false;
  worker_.reset();
  inbox_.reset();
  if (popupView_) delete popupView_.data();
  // Deleting the popup took along whatever was inside it. The badge and the install button are
  // deleted here only if no row held them.
  if (badge_ && !badge_->parent()) delete badge_.data();
  if (installMirelleProfilesButton_ && !installMirelleProfilesButton_->parent())
    delete installMirelleProfilesButton_.data();
}

// Asks for the agent at each call, since it may come and go. Callers keep the result in a local
// and test it, instead of calling twice and trusting the second answer.
AppSSAgentRef AppSSPopupController::agent() const { return context_.agent(); }

AppSSAnalytics& AppSSPopupController::analytics() const {
  return *context_.analytics;
}

// Null without a page, and also when the page's button is of another class, so each use needs a
// test.
CorvaneRoundedButtonView* AppSSPopupController::pageButton() const {
  return associatedDeviceVC_ ? dynamic_cast<CorvaneRoundedButtonView*>(associatedDeviceVC_->appSpecificSettingsButton())
                             : nullptr;
}

// An empty path means that all applications are being edited; without a page the answer is the
// same.
std::string AppSSPopupController::currentProfilePath() const {
  return associatedDeviceVC_ ? associatedDeviceVC_->currentConfiguredProfilePath : std::string();
}

void AppSSPopupController::setBackgroundEnabled(bool enabled) {
  if (auto* page = dynamic_cast<SlidingTabBaseViewController*>(associatedDeviceVC_))
    page->setBackgroundUIElementsEnabled(enabled);
}

void AppSSPopupController::reportSettingsChanged() {
  if (context_.settingsChanged) context_.settingsChanged();
}

// 1. Attaching.
void AppSSPopupController::setAssociatedDeviceVC(DeviceViewController* page) {
  // The cached value belongs to the device of the old page, so another page must ask the agent
  // again.
  if (page != associatedDeviceVC_) appSSEnabledCached_ = false;
  associatedDeviceVC_ = page;
  if (page) {
    modelId_ = page->modelId();
    extendedModelId_ = page->extendedModelId();
    unitId_ = page->unitId();
    hostingView_ = page->loadedView();
  }
  setProfileBeingEditedToAllApplications();
  populateUIWithEnabledPrefs();
}

// 2. Showing.
bool AppSSPopupController::showAppSSPopup() {
  if (!loadNibIfNecessary()) return true;
  // Asks selectActiveApplicationPrefs() to fade the popup in once the profile list stands;
  // internalShowPopup() clears it. It has to be set before the panels are filled.
  popupViewShouldAppearWhenConstructed_ = true;
  setAlpha(0);
  if (!popupView_->isVisible() || !popupView_->parentWidget()) {
    popupView_->setParent(frontmostView_);
    // Changing the parent moves a widget to the new parent's origin and hides it, so the layout is
    // applied again and the popup shown explicitly.
    applyLayout();
    popupView_->show();
    popupView_->raise();
    // The page behind stays disabled until popupDidDismiss() has faded the popup out.
    setBackgroundEnabled(false);
  }
  if (!agent()) {
    // Nothing would fade the popup in: it shows its instructions with the switch disabled.
    getProfileDataAndUpdateUI(true, false);
    enableAppSpecificSettingsThumbSwitch_->setEnabled(false);
  } else {
    enableAppSpecificSettingsThumbSwitch_->setEnabled(true);
  }
  populateUIWithEnabledPrefs();
  updateBadge();
  appListTableView_->scrollToTop();
  return true;
}

void AppSSPopupController::internalShowPopup() {
  if (!popupView_) return;
  // Starts from the present opacity, so a popup caught halfway through fading out turns back
  // without a jump.
  animator().runGroup(this, 0.25, false, {{alpha_, 1, [this](double a) { setAlpha(a); }}}, {});
  popupViewShouldAppearWhenConstructed_ = false;
}

// 3. Dismissing.
void AppSSPopupController::popupDidDismiss(CorvaneRectangularPopupView*) {
  animator().runGroup(this, 0.25, false, {{alpha_, 0, [this](double a) { setAlpha(a); }}},
                      [this, alive = std::weak_ptr<bool>(alive_)] {
                        if (!alive.lock() || !popupView_) return;
                        popupView_->hide();
                        popupView_->setParent(nullptr);
                        setBackgroundEnabled(true);
                      });
}

void AppSSPopupController::dismissPopup() {
  // A popup without a parent is not in a window, so there is nothing to dismiss. The fade itself
  // starts from the popup view's call to popupDidDismiss().
  if (popupView_ && popupView_->parentWidget()) popupView_->dismissPopupView();
}

// 4. The enabled value.
bool AppSSPopupController::areAppSSEnabled() {
  if (appSSEnabledCached_) return appSSEnabled_;
  AppSSAgentRef daemon = agent();
  if (!daemon) return false;
  auto settings = daemon->getDeviceSettings(modelId_, unitId_);
  if (!settings) return false;
  const plist::Value* value = settings->get(kDaemonKeyProfilesEnabled);
  if (!value || !value->asBool()) return false;
  appSSEnabled_ = *value->asBool();
  appSSEnabledCached_ = true;
  return appSSEnabled_;
}

// 5. Filling the popup.
void AppSSPopupController::populateUIWithEnabledPrefs() {
  AppSSAgentRef daemon = agent();
  if (!daemon) return;
  bool on = false;
  if (auto settings = daemon->getDeviceSettings(modelId_, unitId_); settings && !settings->empty()) {
    if (const plist::Value* value = settings->get(kDaemonKeyProfilesEnabled)) {
      on = value->asBool().value_or(false);
    } else {
      // Only the missing switch: the device's other settings stay as the agent holds them.
      daemon->setDeviceSettings(modelId_, unitId_, plist::Dictionary{{kDaemonKeyProfilesEnabled, false}});
      // The cache takes the value just written, so areAppSSEnabled() need not read it back.
      appSSEnabled_ = false;
      appSSEnabledCached_ = true;
    }
  }
  if (enableAppSpecificSettingsThumbSwitch_) {
    // Set without animation: the switch follows the stored value here, no one has moved it.
    enableAppSpecificSettingsThumbSwitch_->setStateShouldAnimateStateChange(on ? 1 : 0, false);
    QPalette palette = enableAppSpecificSettingsText_->palette();
    // Both shades read on the popup's black (5.5:1 and 12:1).
    palette.setColor(QPalette::WindowText,
                     on ? CorvaneAdditions::ostrelLightGray() : CorvaneAdditions::corvaneUILightGrayTextColor());
    enableAppSpecificSettingsText_->setPalette(palette);
  }
  if (on) {
    updateAppSettingsButtonToReflectProfile(currentProfilePath(), true);
  } else {
    // With the switch off the button names all applications, whatever profile was edited before.
    setApplicationTitle(paneLocalizedString(resources_, "AllApplications"),
                        bundleImage(resources_, ControlPicture::AllApplicationsOff),
                        bundleImage(resources_, ControlPicture::AllApplicationsHovered),
                        true, false);
    updateVCUIForAllProfiles(true, false);
  }
  // Comes last, as it can start the fade and should find the switch and its label in their final
  // state.
  getProfileDataAndUpdateUI(true, on);
}

// 6. The enable switch.
void AppSSPopupController::enableAppSpecificSettingsSwitchWasChanged() {
  const bool on = enableAppSpecificSettingsThumbSwitch_ && enableAppSpecificSettingsThumbSwitch_->state() == 1;
  analytics().applicationSpecificSettingsEnabled(on, modelId_, extendedModelId_);
  storeEnabledPrefsWithUIValues();
  reportSettingsChanged();
}

void AppSSPopupController::storeEnabledPrefsWithUIValues() {
  AppSSAgentRef daemon = agent();
  if (!daemon) return;
  const bool on = enableAppSpecificSettingsThumbSwitch_ && enableAppSpecificSettingsThumbSwitch_->state() == 1;
  // The cache changes before anything else runs, because the calls below can ask
  // areAppSSEnabled(). The value is read from the switch, so a caller that wants to enable the
  // feature sets the switch first.
  appSSEnabled_ = on;
  appSSEnabledCached_ = true;
  // Without application settings there is no single application to edit.
  if (!on) setProfileBeingEditedToAllApplications();
  // The switch's key alone: the agent merges it into the device's settings, so what another
  // writer stored since they were last read stays as that writer left it.
  daemon->setDeviceSettings(modelId_, unitId_, plist::Dictionary{{kDaemonKeyProfilesEnabled, on}});
  // Reads the settings back from the agent, so it has to follow the write.
  populateUIWithEnabledPrefs();
  if (associatedDeviceVC_) associatedDeviceVC_->refreshSettings();
}

// 7. The profile list.
void AppSSPopupController::getProfileDataAndUpdateUI(bool updateUI, bool enabled) {
  if (enabled) {
    deviceProfilesList_ = profileListFromAgent(agent().get(), modelId_, unitId_);
    if (!updateUI || !appListTableView_) return;
    // The list is loaded by now, and the panel's height depends on it. The rows follow after the
    // switch.
    switchToPanelAtIndex(1);
    reloadTable(appListTableView_);
    appListTableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    updateViewGeometryToAccountForScrollBarsInTableView(appListTableView_);
    selectActiveApplicationPrefs();
    if (runningAppListTableView_) runningAppListTableView_->scrollToTop();
    return;
  }
  // Without a list the table reloads to zero rows, and name lookups answer as having no list.
  deviceProfilesList_.reset();
  if (!appListTableView_) return;
  reloadTable(appListTableView_);
  appListTableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  updateViewGeometryToAccountForScrollBarsInTableView(appListTableView_);
  switchToPanelAtIndex(0);
  internalShowPopup();
}

// 8. Selecting the edited profile's row.
void AppSSPopupController::selectActiveApplicationPrefs() {
  if (!agent()) return;
  const std::string path = currentProfilePath();
  const AppSSList list = deviceProfilesList_.value_or(AppSSList{});
  // One past the last row, which stands for no match: no row is then highlighted and none scrolled
  // to.
  int chosen = static_cast<int>(list.size());
  if (path.empty()) {
    // Row 0 is the spacer at the top, so the entry for all applications is row 1.
    chosen = 1;
  } else {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (const auto* profile = std::get_if<plist::Dictionary>(&list[i]); profile && profile->getString("path") == path) {
        chosen = static_cast<int>(i);
        break;
      }
  }
  if (appListTableView_) {
    appListTableView_->selectRowQuietly(chosen);
    // Goes through all rows, so the highlight of an earlier choice is taken away in the same pass.
    for (int row = 0; row < appListTableView_->rowCount(); ++row) setColoringForCellAtRow(row, row == chosen);
    if (chosen < appListTableView_->rowCount()) appListTableView_->scrollTo(appListTableView_->model()->index(chosen, 0));
  }
  updateAppSettingsButtonToReflectProfile(path, areAppSSEnabled());
  if (popupViewShouldAppearWhenConstructed_) internalShowPopup();
}

// 9. The page's button.
void AppSSPopupController::setApplicationTitle(const QString& title, const std::optional<QPixmap>& image,
                                               const std::optional<QPixmap>& hoveredImage, bool allApplications,
                                               bool enabled) {
  if (!associatedDeviceVC_) return;
  CorvaneRoundedButtonView* button = pageButton();
  if (!button) return;
  button->setImage(image);
  button->setHoveredImage(hoveredImage);
  // Devices with plugin profiles take their colour from the argument, the others from the stored
  // setting through areAppSSEnabled().
  if (pluginsAreSupported()) {
    ColorUtils::setButtonColorForButton(enabled ? QColor(Qt::white) : CorvaneAdditions::corvaneUIGrayTextColor(),
                                        button);
    if (auto* dual = dynamic_cast<CorvaneRoundedDualImageButtonView*>(button)) {
      // The second image, a chevron, belongs to the title for all applications. An application's
      // own title removes it, so none is left from before.
      if (!allApplications) {
        dual->setOtherImage(std::nullopt);
        dual->setOtherHoveredImage(std::nullopt);
        dual->setShowOtherImage(false);
      } else {
        auto chevron = bundleImage(resources_, moreLessChevron(false, enabled));
        auto hovered = bundleImage(resources_, moreLessHoveredChevron(false));
        // The chevron is put in only if both its pictures and the button's main image could be
        // loaded.
        if (chevron && hovered && image) {
          dual->setOtherImage(chevron);
          dual->setOtherHoveredImage(hovered);
          dual->setShowOtherImage(true);
        }
      }
    }
  } else {
    ColorUtils::setButtonColorForButton(areAppSSEnabled() ? QColor(Qt::white)
                                                          : CorvaneAdditions::corvaneUIGrayTextColor(),
                                        button);
  }
  showTitleInButton(*button, title);
  button->update();
}

// Shows on the page's button which profile is being edited. No path at all means leave everything
// as it is; an empty path, or one whose file no longer exists, means all applications and also
// resets the page's profile.
void AppSSPopupController::updateAppSettingsButtonToReflectProfile(const std::optional<std::string>& path,
                                                                   bool enabled) {
  if (!path) return;
  if (!fileExists(*path)) setProfileBeingEditedToAllApplications();
  const bool all = path->empty() || !fileExists(*path);
  if (all) {
    const ControlPicture glyph = enabled ? ControlPicture::AllApplicationsOn : ControlPicture::AllApplicationsOff;
    setApplicationTitle(paneLocalizedString(resources_, "AllApplications"), bundleImage(resources_, glyph),
                        bundleImage(resources_, ControlPicture::AllApplicationsHovered), true, enabled);
  } else {
    std::optional<QPixmap> icon;
    // Looks for the profile in the agent's list, not in deviceProfilesList_, and takes its icon
    // only when the profile names an icon file. Of several matches the last one counts.
    if (AppSSAgentRef daemon = agent())
      if (auto profiles = daemon->getProfilesList(modelId_, unitId_))
        for (const plist::Value& value : *profiles)
          if (const plist::Dictionary* profile = value.asDict(); profile && profile->getString("path") == *path)
            if (auto image = profileIcon(*profile); image && !profile->getString("iconPath").empty()) icon = image;
    // No icon from a profile: the installed application is looked up by its path instead.
    if (!icon) icon = applicationIcon(*path, {});
    if (icon) {
      setApplicationTitle(QString::fromStdString(appFriendlyNameForAppPath(*path).value_or("")), icon, icon, false,
                          enabled);
    }
  }
  updateVCUIForAllProfiles(all, enabled);
}

// The flag is false in one case out of four: a single application chosen while the feature is on.
// The page then offers to restore that profile; in the other three its button restores the
// defaults.
void AppSSPopupController::updateVCUIForAllProfiles(bool allApplications, bool enabled) {
  const bool flag = allApplications || !enabled;
  tellPageAboutSelection(associatedDeviceVC_, flag);
  if (associatedDeviceVC_ && associatedDeviceVC_->restoreDefaultsButtonOutlet)
    associatedDeviceVC_->restoreDefaultsButtonOutlet->setTitle(
        paneLocalizedString(resources_, flag ? "RestoreDefaultsButton" : "RestoreButton"));
}

void AppSSPopupController::setEnabled(bool enabled) {
  enabled_ = enabled;
  CorvaneRoundedButtonView* button = pageButton();
  if (!button) return;
  const bool on = areAppSSEnabled();
  button->setEnabled(enabled);
  // The image for "on" needs both the button to be enabled and the feature to be on.
  button->setImage(
      bundleImage(resources_, enabled && on ? ControlPicture::AllApplicationsOn : ControlPicture::AllApplicationsOff));
  ColorUtils::setButtonColorForButton(on ? CorvaneAdditions::corvaneUIGrayTextColor() : QColor(Qt::white), button);
}

// 10. The profile being edited.
void AppSSPopupController::setPageButtonBadge(bool show) {
  if (CorvaneRoundedButtonView* button = pageButton()) button->setShowBadge(show);
}

// Clears the path before the refresh, so the page loads with all applications chosen. On devices
// with plugin profiles the button's badge then tells whether there are candidates to install.
void AppSSPopupController::setProfileBeingEditedToAllApplications() {
  if (!associatedDeviceVC_) return;
  associatedDeviceVC_->currentConfiguredProfilePath.clear();
  associatedDeviceVC_->refreshSettings();
  if (pluginsAreSupported()) {
    const auto candidates = mirellePotentials();
    setPageButtonBadge(candidates && !candidates->empty());
  }
}

bool AppSSPopupController::allApplicationsSelected() const { return currentProfilePath().empty(); }

void AppSSPopupController::selectProfile(const std::string& profilePath) {
  updateAppSettingsButtonToReflectProfile(profilePath, areAppSSEnabled());
  if (associatedDeviceVC_) associatedDeviceVC_->refreshSettings();
}

// Distinguishes two kinds of failure: nullopt when there is no path or no list to search, and an
// empty string when the list has no profile with this path. Of equal paths the first one's name is
// returned.
std::optional<std::string> AppSSPopupController::appFriendlyNameForAppPath(
    const std::optional<std::string>& path) const {
  if (!path || !deviceProfilesList_) return std::nullopt;
  for (const AppSSListEntry& entry : *deviceProfilesList_)
    if (const auto* profile = std::get_if<plist::Dictionary>(&entry); profile && profile->getString("path") == *path)
      return profile->getString("name");
  return std::string();
}

// Gives nullopt while the switch is off or not yet built, or without an agent, and an empty string
// for all applications. Otherwise it is the profile's name.
std::optional<std::string> AppSSPopupController::userFriendlyNameOfProfileCurrentlyBeingEdited() const {
  if (!enableAppSpecificSettingsThumbSwitch_ || enableAppSpecificSettingsThumbSwitch_->state() != 1) return std::nullopt;
  if (!agent()) return std::nullopt;
  const std::string path = currentProfilePath();
  if (path.empty()) return path;
  for (const AppSSListEntry& entry : deviceProfilesList_.value_or(AppSSList{}))
    if (const auto* profile = std::get_if<plist::Dictionary>(&entry); profile && profile->getString("path") == path)
      return profile->getString("name");
  // A profile missing from the list is named after its file, without folder and last suffix:
  // /opt/editor.bin gives "editor".
  return std::filesystem::path(path).stem().string();
}

// 11. The analytics description of the edited profile.
std::optional<plist::Dictionary> AppSSPopupController::applicationProfileDictionaryForAnalytics() const {
  if (!enableAppSpecificSettingsThumbSwitch_ || enableAppSpecificSettingsThumbSwitch_->state() != 1) return std::nullopt;
  if (allApplicationsSelected()) return std::nullopt;
  const std::string name = appFriendlyNameForAppPath(currentProfilePath()).value_or("");
  if (name.empty()) return std::nullopt;
  return plist::Dictionary{
      {"params", plist::Dictionary{{"CommandLineArgs", ""}, {"Executable", name}, {"VersionInfo", ""}}}};
}

// 12. Badge updates.
void AppSSPopupController::updateBadgeAndEnableAppSpecificSettings(bool enable) {
  if (!loadNibIfNecessary()) return;
  const bool plugins = pluginsAreSupported() && allApplicationsSelected();
  if (!plugins) {
    setPageButtonBadge(false);
    enable = false;
  }
  startBadgeComputation(enable);
}

// Computes the lists on the worker thread and hands them to finishBadgeComputation() on the main
// thread. pendingComputations_ goes up here and down there.
void AppSSPopupController::startBadgeComputation(bool enable) {
  ++pendingComputations_;
  const bool reachable = agent() != nullptr;
  if (!inbox_) inbox_ = std::make_unique<AppSSMainThreadInbox>(this);
  // Captures values, so the worker reads no member while the main thread may change it. `self` is
  // used nowhere but in the function posted to the main thread.
  auto work = [environment = context_.discovery(), daemon = reachable ? context_.workerAgent() : nullptr,
               plugins = pluginsAreSupported(), model = modelId_, unit = unitId_, enable, inbox = inbox_->sender(),
               self = this]() mutable {
    AppSSApplicationDiscovery discovery(environment);
    AppSSApplicationList computation(discovery, plugins, model, unit);
    auto lists = std::make_shared<AppSSComputedLists>(computation.compute(daemon.get()));
    // The worker's agent is released on the worker thread, before the result is posted.
    daemon.reset();
    // Run on the main thread only while the controller (which owns the inbox) lives.
    inbox.post([self, enable, lists] { self->finishBadgeComputation(enable, std::move(*lists)); });
  };
  if (!worker_) worker_ = std::make_unique<AppSSListWorker>();
  worker_->start(std::move(work));
}

// Replaces both lists but merges the plugin records: those from earlier computations stay unless
// the same URL comes again. The tables are not touched here, so the caller has to reload them.
void AppSSPopupController::takeComputedLists(AppSSComputedLists lists) {
  finalListOfApplications_ = std::move(lists.applications);
  deviceProfilesList_ = std::move(lists.profiles);
  for (auto& [url, info] : lists.pluginInfoByURL) dictBundleURLtoPluginInfo_[url] = std::move(info);
  if (badge_) badge_->setNumber(lists.candidateCount);
}

void AppSSPopupController::finishBadgeComputation(bool enable, AppSSComputedLists lists) {
  --pendingComputations_;
  takeComputedLists(std::move(lists));
  const auto candidates = mirellePotentials();
  // Tested again, because the page or the chosen profile may have changed while the worker was
  // computing. In that case the badge goes and the wish to enable is dropped.
  if (!(pluginsAreSupported() && allApplicationsSelected())) {
    setPageButtonBadge(false);
    reloadTable(runningAppListTableView_);
    return;
  }
  setPageButtonBadge(candidates && !candidates->empty());
  if (enable) {
    if (AppSSAgentRef daemon = agent())
      daemon->setDeviceSettings(modelId_, unitId_, plist::Dictionary{{kDaemonKeyProfilesEnabled, true}});
    enableAppSpecificSettingsThumbSwitch_->setEnabled(true);
    // The switch has to be on before storeEnabledPrefsWithUIValues() below, which reads its state
    // and would otherwise store the feature as off.
    enableAppSpecificSettingsThumbSwitch_->setStateShouldAnimateStateChange(1, false);
    if (CorvaneRoundedButtonView* button = pageButton()) {
      button->setEnabled(true);
      button->setChecked(true);
    }
    storeEnabledPrefsWithUIValues();
  }
  if (CorvaneRoundedButtonView* button = pageButton()) button->update();
  // After enabling, true is passed directly; in the other case the stored setting decides.
  updateAppSettingsButtonToReflectProfile(currentProfilePath(), enable ? true : areAppSSEnabled());
  reloadTable(runningAppListTableView_);
}

std::optional<QPixmap> AppSSPopupController::profileIcon(const plist::Dictionary& profile) const {
  const std::string iconPath = profile.getString("iconPath");
  if (!iconPath.empty() && fileExists(iconPath)) {
    QPixmap image(QString::fromStdString(iconPath));
    if (!image.isNull()) {
      // Scales by width and keeps the proportions: 64 x 48 becomes 32 x 24. A file that exists but
      // cannot be read as an image falls through to the application's icon.
      if (image.width() != 32) image = image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      return image;
    }
  }
  return applicationIcon(profile.getString("path"), profile.getString("bundleId"));
}

// Finds the installed application by path and identifier and takes the icon of its desktop file.
// Nothing found means no icon, and callers choose their own fallback.
std::optional<QPixmap> AppSSPopupController::applicationIcon(const std::string& path,
                                                             const std::string& identifier) const {
  AppSSApplicationDiscovery discovery(context_.discovery());
  auto application = discovery.applicationOfProfile(path, identifier);
  if (!application) return std::nullopt;
  return entryIcon(application->desktopFile);
}

// Tries four sources in turn: the entry's icon, a file of that name in the data folders, the
// theme's icon for programs and the style's icon for files. Nothing is returned if the entry
// cannot be read or the last source has no picture either.
std::optional<QPixmap> AppSSPopupController::entryIcon(const std::string& desktopFile) const {
  auto bundle = corv::ApplicationBundle::atPath(desktopFile);
  if (!bundle) return std::nullopt;
  if (auto icon = CorvaneAdditions::bundleIconWithSize(*bundle, 32)) return QPixmap::fromImage(*icon);
  // A name the desktop's icon theme does not find: the file the data folders hold for it.
  const AppSSApplicationDiscovery discovery(context_.discovery());
  if (const auto file = discovery.iconFileNamed(bundle->entry.value("Icon").value_or(""))) {
    const QPixmap image(QString::fromStdString(file->string()));
    if (!image.isNull()) return image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // None installed (or none named): the theme's icon of a program, else the style's of a file.
  QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  // A theme icon can exist and still have no picture to give, so the pixmap is tested as well as
  // the icon.
  if (generic.isNull() || generic.pixmap(32, 32).isNull())
    generic = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  const QPixmap image = generic.pixmap(32, 32);
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace prefpane
