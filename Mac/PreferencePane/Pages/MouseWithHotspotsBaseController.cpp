#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"

#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>

#include <algorithm>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "MouseWithHotspotsBaseController";

// The occasions of the agent's accessibility check.
enum AccessibilityOccasion : std::int32_t {
  kInitialTab = 2,
  kButtonsTab = 2,
  kPointerTab = 3,
  kSettingsSent = 4,
};

using corv::QBAnalytics;

// The products whose pointer speed goes through the extended pointer-speed feature (0x2205);
// every other product's through the plain one (0x2201).
constexpr std::uint32_t kExtendedPointerSpeedProducts[] = {0x44057, 0x44058, 0x6B01B, 0x6B015, 0x6B01D,
                                                           0x4406D, 0x8C093, 0x6B027, 0x2B02F};
constexpr std::uint32_t kPointerSpeedFeature = 0x2201;
constexpr std::uint32_t kExtendedPointerSpeedFeature = 0x2205;

std::uint32_t pointerSpeedFeature(std::uint32_t productId) {
  for (std::uint32_t product : kExtendedPointerSpeedProducts)
    if (product == productId) return kExtendedPointerSpeedFeature;
  return kPointerSpeedFeature;
}

// Products whose package updates are asked for under another product id.
constexpr std::pair<std::uint32_t, std::uint32_t> kPackageProductAliases[] = {{0xB010, 0xB011}};

bool checkboxIsOn(const QAbstractButton* box) {
  if (!box) return false;
  if (const auto* corvane = qobject_cast<const CorvaneCheckboxView*>(box))
    return corvane->state() == CorvaneCheckboxView::On;
  return box->isChecked();
}

std::string describe(const plist::Dictionary& d) { return plist::Value(d).describe(); }

}  // namespace

// Takes the hotspots' messages (they go to a QObject) to the page.

MouseWithHotspotsBaseController::MouseWithHotspotsBaseController(std::string nibName, std::uint32_t modelId,
                                                                 std::shared_ptr<PrefDeviceModel> model,
                                                                 const ControllerClass& pageClass, const EditorServices& services)
    : SlidingTabBaseViewController(std::move(nibName), modelId, std::move(model), pageClass, services),
      hotspotReceiver_(std::make_unique<HotspotReceiver<MouseWithHotspotsBaseController>>(*this)) {}

MouseWithHotspotsBaseController::~MouseWithHotspotsBaseController() {
  if (popup_) popup_->deInit();
}

void MouseWithHotspotsBaseController::awakeFromNib() {
  SlidingTabBaseViewController::awakeFromNib();
  for (CorvaneHotspotProtocol* hotspot : hotspots()) hotspot->setDelegate(hotspotReceiver_.get());
  if (deviceImage && sideDeviceImage && deviceImage->geometry() == sideDeviceImage->geometry()) deviceImage->hide();
  setAnimatableButtonAssignmentsHidden(true);
  setSlidingDelegate(this);
}

QWidget* MouseWithHotspotsBaseController::firstTabView() const {
  return tabViewOutlet && tabViewOutlet->count() > 0 ? tabViewOutlet->widget(0) : nullptr;
}

AssignmentPopupViewControllerClass MouseWithHotspotsBaseController::AssignmentPopupViewControllerClassForHotspotTag(
    std::int64_t) {
  return assignment::AssignmentPopupViewController::popupClass(editorServices());
}

TaskIdMappings MouseWithHotspotsBaseController::taskIdMappings() const {
  return TaskIdMappings::defaultsForDeviceType(static_cast<std::uint32_t>(deviceType()));
}

double MouseWithHotspotsBaseController::assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const {
  if (!hotspot || !hotspot->HotspotTag) return 0;
  const QLabel* label = labelTextFieldForHotspotTag(static_cast<std::int32_t>(*hotspot->HotspotTag));
  return label ? label->x() : 0;
}

std::int64_t MouseWithHotspotsBaseController::secondaryClickValue() const {
  const int system = QBGestureSync2::SettingSwapLeftRightButton(shell());
  return (checkboxIsOn(swapButtonsOutlet) ? 1 : 0) == system ? 5 : 4;
}

// Hotspots.

std::vector<CorvaneHotspotProtocol*> MouseWithHotspotsBaseController::hotspots() const {
  std::vector<CorvaneHotspotProtocol*> found;
  if (QWidget* tab = firstTabView())
    for (QObject* child : tab->children())
      if (auto* hotspot = qobject_cast<CorvaneHotspotProtocol*>(child)) found.push_back(hotspot);
  return found;
}

CorvaneHotspotProtocol* MouseWithHotspotsBaseController::findHotspotWithTag(std::int64_t tag) const {
  for (CorvaneHotspotProtocol* hotspot : hotspots())
    if (hotspot->HotspotTag == tag) return hotspot;
  return nullptr;
}

std::optional<std::int64_t> MouseWithHotspotsBaseController::getNextHotspotTag(std::int64_t tag) const {
  const std::vector<std::int64_t> tags = hotspotTags();
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i] == tag) return tags[i + 1];
  return std::nullopt;
}

void MouseWithHotspotsBaseController::setHiddenHotspot(const std::map<std::int64_t, bool>& hidden) {
  for (const auto& [tag, hide] : hidden)
    if (CorvaneHotspotProtocol* hotspot = findHotspotWithTag(tag)) hotspot->setVisible(!hide);
}

void MouseWithHotspotsBaseController::setAnimatableButtonAssignmentsHidden(bool hidden) {
  std::map<std::int64_t, bool> all;
  for (std::int64_t tag : hotspotTags()) all[tag] = hidden;
  setHiddenHotspot(all);
  setHiddenSwapButtonsCheckbox(hidden);
}

void MouseWithHotspotsBaseController::hideAllHotspots() {
  for (std::int64_t tag : hotspotTags())
    if (CorvaneHotspotProtocol* hotspot = findHotspotWithTag(tag)) {
      PageFades::setOpacity(hotspot, 0.0);
      hotspot->hide();
    }
}

void MouseWithHotspotsBaseController::setHiddenSwapButtonsCheckbox(bool hidden) {
  if (swapButtonsOutlet) swapButtonsOutlet->setVisible(!(hidden || !showSwapButtonsCheckbox()));
  updateSwapButtonsImage();
}

bool MouseWithHotspotsBaseController::areLeftRightButtonsActuallySwapped() const {
  const bool on = checkboxIsOn(swapButtonsOutlet);
  const bool swapped = on && swapButtonsOutlet && !swapButtonsOutlet->isHidden();
  paneLog(kTag, 3, "swap buttons mode 3 - [swapButtonsOutlet state] = %d / system swap = %d / actual swap = %d",
          on ? 1 : 0, QBGestureSync2::SettingSwapLeftRightButton(shell()), swapped ? 1 : 0);
  return swapped;
}

void MouseWithHotspotsBaseController::updateSwapButtonsImage() {
  if (buttonSwappedImage) buttonSwappedImage->setVisible(areLeftRightButtonsActuallySwapped());
}

void MouseWithHotspotsBaseController::fadeInHotspotAfterDelay(std::int64_t tag, double delaySeconds) {
  CorvaneHotspotProtocol* hotspot = findHotspotWithTag(tag);
  if (!hotspot) return;
  setHiddenHotspot({{tag, false}});
  QAbstractAnimation* fade = PageFades::fadeInAnimation(hotspot, kHotspotFadeSeconds);
  if (delaySeconds > 0) {
    auto* delayed = new QSequentialAnimationGroup(hotspot);
    delayed->addPause(PageFades::milliseconds(delaySeconds));
    delayed->addAnimation(fade);
    fade = delayed;
  }
  runThen(fade, [this, tag] {
    if (const auto next = getNextHotspotTag(tag)) fadeInHotspotAfterDelay(*next, 0);
    else fadeInSwapButtonsCheckbox();
  });
}

void MouseWithHotspotsBaseController::fadeInSwapButtonsCheckbox() {
  if (!showSwapButtonsCheckbox() || !swapButtonsOutlet) return;
  QAbstractAnimation* fade = PageFades::fadeInAnimation(swapButtonsOutlet, kSwapCheckboxFadeSeconds);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  setHiddenSwapButtonsCheckbox(false);
}

void MouseWithHotspotsBaseController::clearSelectedHotspot() {
  if (currentlySelectedHotspot) currentlySelectedHotspot->setSelected(false);
  currentlySelectedHotspot = nullptr;
}

void MouseWithHotspotsBaseController::showLabelTextFieldForHotspotTagShow(std::int64_t tag, bool show) {
  QLabel* label = labelTextFieldForHotspotTag(static_cast<std::int32_t>(tag));
  if (!label) return;
  if (!show) {
    label->hide();
    return;
  }
  const auto control = dictHotspotTagToControlID.find(tag);
  const std::string text =
      control == dictHotspotTagToControlID.end() ? std::string()
                                                 : getControlIDAssignment(static_cast<std::int32_t>(control->second));
  showWholeLabelText(*label, QString::fromStdString(text));
}

void MouseWithHotspotsBaseController::showWholeLabelText(QLabel& label, const QString& text) {
  label.setText(text);
  label.setWordWrap(true);
  label.resize(label.width(), std::max(label.minimumHeight(), label.heightForWidth(label.width())));
  label.show();
}

void MouseWithHotspotsBaseController::setAllHotspotsEnabled(bool enabled) {
  paneLog(kTag, 3, "setAllHotspotsEnabled: %s", enabled ? "enabled" : "disabled");
  for (CorvaneHotspotProtocol* hotspot : hotspots()) {
    paneLog(kTag, 3, "-- setting hotspot tag %lld (%s) as %s", static_cast<long long>(hotspot->HotspotTag.value_or(-1)),
            hotspot->metaObject()->className(), enabled ? "enabled" : "disabled");
    hotspot->setHoverable(enabled);
    hotspot->setSelected(false);
  }
}

// Hover and selection.

void MouseWithHotspotsBaseController::hotspotEntered(CorvaneHotspotProtocol* hotspot) {
  currentlyHoveredHotspot = hotspot;
  if (uiIsDisabled() || !hotspot || !hotspot->HotspotTag) return;
  paneLog(kTag, 3, "[CorvaneHotspotDelegate hotspotEntered] tag: %lld", static_cast<long long>(*hotspot->HotspotTag));
  if (!popup_) showLabelTextFieldForHotspotTagShow(*hotspot->HotspotTag, true);
}

void MouseWithHotspotsBaseController::hotspotExited(CorvaneHotspotProtocol* hotspot) {
  currentlyHoveredHotspot = nullptr;
  if (!hotspot || !hotspot->HotspotTag) return;
  paneLog(kTag, 3, "[CorvaneHotspotDelegate hotspotExited] tag: %lld", static_cast<long long>(*hotspot->HotspotTag));
  showLabelTextFieldForHotspotTagShow(*hotspot->HotspotTag, false);
}

// The page's controls are disabled while its popup is open or closing; a click on a
// hotspot then drops the popup, so only a page disabled without a popup ignores it.
void MouseWithHotspotsBaseController::hotspotSelected(CorvaneHotspotProtocol* hotspot) {
  if ((uiIsDisabled() && !popup_) || !hotspot || !hotspot->HotspotTag) return;
  const std::int64_t tag = *hotspot->HotspotTag;
  paneLog(kTag, 3, "[CorvaneHotspotDelegate hotspotSelected] tag: %lld", static_cast<long long>(tag));
  setNotificationSettings(notificationSettingsForHotspotTag(tag));
  if (currentlySelectedHotspot && currentlySelectedHotspot != hotspot) currentlySelectedHotspot->setSelected(false);
  currentlySelectedHotspot = hotspot;

  if (popup_) {
    dropPopupAtOnce(hotspot);
    return;
  }
  QWidget* tab = firstTabView();
  const auto control = dictHotspotTagToControlID.find(tag);
  const AssignmentPopupViewControllerClass popupClass = AssignmentPopupViewControllerClassForHotspotTag(tag);
  if (!tab || control == dictHotspotTagToControlID.end() || !popupClass) {
    paneLog(kTag, 0, "-- hotspot %lld has no control or the page no popup class: no popup", static_cast<long long>(tag));
    return;
  }
  setBackgroundUIElementsEnabled(false);
  paneLog(kTag, 3, "-- assignment popup not open yet, opening it with dictPreferences = %p",
          static_cast<const void*>(&dictPreferences));
  const auto controlId = static_cast<std::int32_t>(control->second);
  PageShell* pane = shell();
  popup_ = popupClass(kAssignmentPopupNibName, pane ? pane->findDeviceByPid(modelId()) : nullptr, controlId,
                      shouldForceAssignmentsListOpenForHotspotWithTag(tag), taskIdMappings());
  if (!popup_) {
    paneLog(kTag, 0, "-- the popup class made no popup");
    setBackgroundUIElementsEnabled(true);
    return;
  }
  popup_->setWindow(pane);
  popup_->setDelegate(this);
  popup_->setArrayAdditionalAssignments(additionalAssignmentsForControlID(controlId));
  popup_->setLocalizedEntries(localizedEntries());
  popup_->setApplyToAllButtonVisible(applyToAllButtonVisible());
  CorvaneRectangularPopupView* popupView = popup_->view();
  PageFades::setOpacity(popupView, 0.0);
  popupView->setParent(tab);
  const int x = static_cast<int>(std::lround(assignmentPopupXOriginForHotspot(hotspot)));
  popup_->populateAssignmentWithPosition(QPoint(x, kPopupTopInset));
}

// A click on a hotspot while the popup is open or closing: the popup goes at once and no
// other opens until the next click.
void MouseWithHotspotsBaseController::dropPopupAtOnce(CorvaneHotspotProtocol* clicked) {
  paneLog(kTag, 3, "-- assignment popup already open, closing it");
  std::unique_ptr<AssignmentPopupViewControllerProtocol> popup = std::move(popup_);
  if (CorvaneRectangularPopupView* view = popup->view()) {
    popup_ = std::move(popup);  // the close request below still finds it open
    view->dismissPopupView();
    popup = std::move(popup_);
    releasePopup(*popup);
  }
  // dismissPopupView's close request cleared the selection; the click selects its hotspot.
  currentlySelectedHotspot = clicked;
  setBackgroundUIElementsEnabled(true);
  if (clicked && clicked->HotspotTag) showLabelTextFieldForHotspotTagShow(*clicked->HotspotTag, true);
  popupGone();
}

void MouseWithHotspotsBaseController::requestPopupClose(std::int32_t reason) {
  paneLog(kTag, 3, "[MouseWithHotspotsBaseController requestPopupClose - reason : %s]",
          reason == 1 ? "left click" : "escape");
  if (!popup_) {
    paneLog(kTag, 3, "-- assignment popup has already been removed. Ignoring.");
    return;
  }
  if (currentlyHoveredHotspot && currentlyHoveredHotspot->hovering() && reason == 1)
    paneLog(kTag, 3, "-- user is dismissing the assignment popup by clicking on another hotspot");
  closePopupWithFade(popup_, [this] { popupGone(); });
  clearSelectedHotspot();
}

void MouseWithHotspotsBaseController::popupGone() {
  if (!rereadWhenPopupCloses_) return;
  rereadWhenPopupCloses_ = false;
  refreshDeviceSettings();
}

void MouseWithHotspotsBaseController::settingsUpdatedWithContext(std::int32_t context) {
  sendCurrentUISettingsToDaemonWithContext(context);
}

// Bulk state.

void MouseWithHotspotsBaseController::setBackgroundUIElementsEnabled(bool enabled) {
  if (swapButtonsOutlet) {
    if (!enabled) {
      swapButtonWasEnabledBeforeBulkUIChange_ = swapButtonsOutlet->isEnabled();
      swapButtonsOutlet->setEnabled(false);
    } else {
      swapButtonsOutlet->setEnabled(swapButtonWasEnabledBeforeBulkUIChange_);
    }
  }
  setAllHotspotsEnabled(enabled);
  SlidingTabBaseViewController::setBackgroundUIElementsEnabled(enabled);
}

void MouseWithHotspotsBaseController::userSelectedAllAplicationsOrSpecificProfile(bool allApplications) {
  if (swapButtonsOutlet) swapButtonsOutlet->setEnabled(allApplications && !uiIsDisabled());
  swapButtonWasEnabledBeforeBulkUIChange_ = allApplications;
}

// Control actions: the settings dictionary takes the change before the page's
// valueChanged sends it, so the write carries the new value.

void MouseWithHotspotsBaseController::scrollingSpeedChanged(QSlider* slider) {
  if (slider) dictPreferences.set(kDaemonKeyScrollingSpeed, plist::Value(slider->value()));
  valueChanged(slider);
  if (!slider) return;
  const auto speed = static_cast<std::uint32_t>(std::max(0, slider->value()));
  WindowAnalytics::record(editorServices().analytics,
                          "scrolling_speed " + std::to_string(speed), [&](QBAnalytics& analytics) {
    analytics.scrollingSpeedChangedForProductExtended(speed, modelId(), extendedModelId());
  });
}

void MouseWithHotspotsBaseController::scrollDirectionChanged(CorvanePopupButtonView* popup) {
  const bool natural = scrollDirectionIndexOutlet && scrollDirectionIndexOutlet->selectedIndex() == 1;
  dictPreferences.set(kDaemonKeyScrollDirectionNatural, plist::Value(natural));
  valueChanged(popup);
  WindowAnalytics::record(editorServices().analytics,
                          natural ? "scroll_direction natural" : "scroll_direction standard", [&](QBAnalytics& analytics) {
    analytics.scrollDirectionChangedForProductExtended(natural, modelId(), extendedModelId());
  });
}

bool MouseWithHotspotsBaseController::smoothScrolling() const {
  return smoothScrollingPopupOutlet && smoothScrollingPopupOutlet->selectedIndex() == 0;
}

void MouseWithHotspotsBaseController::smoothScrollingChanged(CorvanePopupButtonView* popup) {
  const bool smooth = smoothScrolling();
  dictPreferences.set(kDaemonKeySmoothScrolling, plist::Value(smooth ? 1 : 0));
  valueChanged(popup);
  WindowAnalytics::record(editorServices().analytics,
                          smooth ? "smooth_scrolling on" : "smooth_scrolling off", [&](QBAnalytics& analytics) {
    analytics.smoothScrollingEnabledForProductExtended(smooth, modelId(), extendedModelId());
  });
}

void MouseWithHotspotsBaseController::swapButtonsCheckboxToggled(QAbstractButton* checkbox) {
  updateSwapButtonsImage();
  valueChanged(checkbox);
  const bool swapped = checkboxIsOn(checkbox);
  WindowAnalytics::record(editorServices().analytics,
                          swapped ? "left_right_swapped" : "left_right_normal", [&](QBAnalytics& analytics) {
    analytics.leftRightSwapEnabledForProductExtended(swapped, modelId(), extendedModelId());
  });
}

void MouseWithHotspotsBaseController::pointerSpeedChanged(QSlider* slider) {
  const std::shared_ptr<QBDaemonProxy> agent = proxy();
  if (!agent || !slider) {
    valueChanged(slider);
    return;
  }
  // Moving the slider ends the alternate speed a device button switched to.
  const plist::Dictionary stored = agent->getDeviceSettingsUnitId(modelId(), unitId());
  const bool alternate = agentvalues::integer(stored.get(kDaemonKeyDPISwitchToggle)) == 1;
  // Only an alternate speed in force is ended: without one the toggle stays as it is (unstored).
  if (alternate || agentvalues::integer(dictPreferences.get(kDaemonKeyDPISwitchToggle)).value_or(0) != 0)
    dictPreferences.set(kDaemonKeyDPISwitchToggle, plist::Value(0));
  dictPreferences.set(kDaemonKeyTrackingSpeed, plist::Value(slider->value()));
  valueChanged(slider);
  if (alternate) {
    // The agent keeps this key per product: unit 0 reaches it.
    agent->setDeviceSettingsUnitIdSettings(modelId(), 0, plist::Dictionary{{kDaemonKeyDPISwitchToggle, plist::Value(0)}});
  }
  const std::uint16_t converted = agent->convertedSpeedForModelIdUnitId(slider->value(), modelId(), unitId());
  paneLog(kTag, 3, "-- pointer speed %d is %u in the device's units", slider->value(), converted);
  if (converted == 0) return;
  const std::uint32_t feature = pointerSpeedFeature(modelId());
  WindowAnalytics::record(editorServices().analytics,
                          "pointer_speed " + std::to_string(converted), [&](QBAnalytics& analytics) {
    analytics.pointerSpeedChangedForFeatureProductExtended(converted, feature, modelId(), extendedModelId());
  });
}

void MouseWithHotspotsBaseController::updateMasterTrackingSpeed(std::int32_t speed) {
  paneLog(kTag, 3, "-- Updating master DPI setting to: %d", speed);
  dictPreferences.set(kDaemonKeyTrackingSpeed, plist::Value(speed));
  if (trackingSpeedOutlet) trackingSpeedOutlet->setValue(speed);
}

void MouseWithHotspotsBaseController::masterTrackingSpeedChangeNotification(const plist::Dictionary& userInfo) {
  if (agentvalues::integer(userInfo.get("DevicePid")) != modelId()) return;
  const auto speed = agentvalues::integer(userInfo.get("TrackingSpeed"));
  if (speed && trackingSpeedOutlet) trackingSpeedOutlet->setValue(static_cast<int>(*speed));
}

// Agent notifications.

void MouseWithHotspotsBaseController::dataFromDaemonViaVC(const plist::Dictionary& userInfo) {
  const auto type = agentvalues::integer(userInfo.get("notificationType"));
  if (type == 6) {
    const plist::Dictionary* data = agentvalues::dict(&userInfo, "data");
    const auto control = agentvalues::integer(data, "controlID");
    const auto toggle = agentvalues::integer(data, kDaemonKeyDPISwitchToggle);
    const auto speed = agentvalues::integer(data, kDaemonKeyTrackingSpeed);
    paneLog(kTag, 3, "[MouseWithHotspotsBaseController dataFromDaemonViaVC] -- DPI switch occurred for PID 0x%08x ! Data = %s",
            static_cast<unsigned>(agentvalues::integer(userInfo.get("productId")).value_or(0)),
            data ? describe(*data).c_str() : "(null)");
    if (!data || !control || !toggle || !speed) {
      paneLog(kTag, 0, "-- the DPI switch lacks its control, toggle or speed: ignored");
      return;
    }
    dictPreferences.set(kDaemonKeyDPISwitchToggle, plist::Value(*toggle));
    dictPreferences.set(kDaemonKeyDPILastSwitchControlID, plist::Value(*control));
    const std::string* direction = agentvalues::string(data, "direction");
    dictPreferences.set(kDaemonKeyDPILastSwitchDirection, plist::Value(direction ? *direction : std::string("none")));

    PageShell* pane = shell();
    const DeviceViewController* current = pane ? pane->currentViewController() : nullptr;
    const std::string* foreground = agentvalues::string(data, "currentActiveApplicationPath");
    if (!current || !foreground || current->currentConfiguredProfilePath != *foreground) {
      paneLog(kTag, 3, "-- Foreground application (%s) does NOT match application being configured.",
              foreground ? foreground->c_str() : "(null)");
      return;
    }
    paneLog(kTag, 3, "-- Foreground application (%s) DOES match application being configured.", foreground->c_str());
    if (*toggle == 0) {
      updateMasterTrackingSpeed(static_cast<std::int32_t>(*speed));
    } else {
      const std::string* group = agentvalues::string(data, "currentSettingsGroup");
      if (!group || *group != settingsGroupBeingConfigured) {
        paneLog(kTag, 3,
                "-- Current settings group being configured (%s) does NOT match actual settings group for Colvet (%s)",
                settingsGroupBeingConfigured.c_str(), group ? group->c_str() : "(null)");
        return;
      }
      plist::Dictionary* entry = mutableControlEntry(*control);
      const auto task = agentvalues::integer(entry, kDaemonKeyCurrentAssignment);
      if (task == kGestureButtonTask) {
        paneLog(kTag, 3,
                "-- DPI switch triggered through gesture button. It is not possible to perform DPI adjustment through "
                "gesture button.");
      } else if (entry && task) {
        paneLog(kTag, 3, "-- Updating custom DPI setting to: %lld", static_cast<long long>(*speed));
        plist::Value& allData = (*entry)[kDaemonKeyAssignmentData];
        if (!allData.isDict()) allData = plist::Dictionary();
        plist::Value& taskData = (*allData.asDict())[agentvalues::controlKey(*task)];
        if (!taskData.isDict()) taskData = plist::Dictionary();
        taskData.asDict()->set("custom", plist::Value(*speed));
      }
    }
  } else if (isSettingsChangeToReread(userInfo)) {
    // Read again rather than copy keys; an open popup edits the dictionary, so the read
    // waits until it closes.
    if (popup_) rereadWhenPopupCloses_ = true;
    else refreshDeviceSettings();
  }
  SlidingTabBaseViewController::dataFromDaemonViaVC(userInfo);
}

// Slides and tabs.

void MouseWithHotspotsBaseController::viewDidSlideOnScreen() {
  SlidingTabBaseViewController::viewDidSlideOnScreen();
  const std::vector<std::int64_t> tags = hotspotTags();
  if (!tags.empty()) fadeInHotspotAfterDelay(tags.front(), 0);
  const std::shared_ptr<QBDaemonProxy> agent = proxy();
  if (!agent) return;
  std::uint32_t pid = modelId();
  for (const auto& [from, to] : kPackageProductAliases)
    if (pid == from) pid = to;
  PageShell* pane = shell();
  const auto active = pane ? pane->activeDevice() : nullptr;
  agent->checkPackageUpdateForDeviceIdForExtendedModelId(pid, active ? active->extendedModelId : 0);
}

void MouseWithHotspotsBaseController::viewDidSlideOffScreen() {
  SlidingTabBaseViewController::viewDidSlideOffScreen();
  hideAllHotspots();
  if (swapButtonsOutlet) swapButtonsOutlet->hide();
  clearSelectedHotspot();
}

void MouseWithHotspotsBaseController::checkAccessibility(std::int32_t occasion) {
  if (const std::shared_ptr<QBDaemonProxy> agent = proxy())
    agent->checkAccessibility(occasion);
}

void MouseWithHotspotsBaseController::prepareInitialTabAtIndex(std::int64_t index) {
  SlidingTabBaseViewController::prepareInitialTabAtIndex(index);
  checkAccessibility(kInitialTab);
}

void MouseWithHotspotsBaseController::transitionToTabAtIndex(std::int64_t index) {
  SlidingTabBaseViewController::transitionToTabAtIndex(index);
  if (index == 0) checkAccessibility(kButtonsTab);
  else if (index == 1) checkAccessibility(kPointerTab);
}

void MouseWithHotspotsBaseController::sendCurrentUISettingsToDaemon() {
  SlidingTabBaseViewController::sendCurrentUISettingsToDaemon();
  checkAccessibility(kSettingsSent);
}

void MouseWithHotspotsBaseController::tabTransitionWillBegin(std::int64_t) { tabBeingLeft_ = currentTabIndex; }

QObject* MouseWithHotspotsBaseController::hotspotDelegate() const { return hotspotReceiver_.get(); }

// The large picture fades in when tab 0 comes back and out when tab 0 is left.
void MouseWithHotspotsBaseController::currentTabViewDidFadeOutGoingToIndex(std::int64_t index) {
  paneLog(kTag, 3, "-- tab %lld faded out, going to %lld", static_cast<long long>(tabBeingLeft_),
          static_cast<long long>(index));
  if (!deviceImage) return;
  QAbstractAnimation* fade = nullptr;
  if (shouldFadeInDeviceImageGoingFromIndexToIndex(tabBeingLeft_, index))
    fade = PageFades::fadeInAnimation(deviceImage, kDeviceImageFadeSeconds);
  if (shouldFadeOutDeviceImageGoingFromIndexToIndex(tabBeingLeft_, index)) {
    delete fade;
    fade = PageFades::fadeOutAnimation(deviceImage, kDeviceImageFadeSeconds);
  }
  if (fade) fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace prefpane
