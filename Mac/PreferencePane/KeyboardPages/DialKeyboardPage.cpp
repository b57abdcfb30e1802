#include "Mac/PreferencePane/KeyboardPages/DialKeyboardPage.h"

#include <QStackedWidget>

#include <algorithm>
#include <cmath>

#include "Mac/CorvUIControls/UIGeometry.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/KeyboardPages/CrossSupportedDevices.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageNotices.h"
#include "Mac/PreferencePane/Onboarding/VantorOnboardingViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"

namespace prefpane::keyboardpages {

namespace {
constexpr const char* kTag = "XX_6b350CTRL";
}  // namespace

void DialKeyboardPage::addOwnParts(QWidget&) {
  ctView_ = new CTView(resources(), tabViewOutlet->widget(kDialTab));
  ctView_->setObjectName("CTView");
  ctView_->move(140, 0);
  ctView_->setHostingDeviceViewController(this);
}

double DialKeyboardPage::assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const {
  if (!hotspot) return 0;
  const QRect h = hotspot->geometry();
  return hotspot->HotspotTag.value_or(0) <= kLastKeyWithPopupOnTheRight ? h.x() + h.width() + 12.0 : h.x() - 12.0;
}

// Right of the first seven keys, 12 points off; left of the others, ending half a key's
// width before the key; on the other side when it does not fit, and inside the view.
void DialKeyboardPage::placeAssignmentPopupForHotspot(CorvaneHotspotProtocol* hotspot, QWidget& tab) {
  AssignmentPopupViewControllerProtocol* popup = assignmentPopupViewController();
  if (!popup || !hotspot) return;
  CorvaneRectangularPopupView* view = popup->view();
  QWidget* surface = view->parentWidget();
  const QRect h = hotspot->geometry();
  const double x = popupLeftBesideKey(h, popup->preferredViewSize().width(), surface ? surface->width() : 0,
                                      hotspot->HotspotTag.value_or(0) <= kLastKeyWithPopupOnTheRight, 12.0,
                                      h.width() * 0.5);
  const int left = static_cast<int>(std::lround(x));
  const int top = (surface ? surface->mapFromGlobal(tab.mapToGlobal(QPoint(0, 0))).y() : 0) + kAssignmentPopupTop;
  popup->moveToOrigin(QPoint(left, top));
  view->raise();
}

// Under the key (its bottom 10 points below the key's), centred on it, at the left edge
// when the text would start left of the page and moved left by what passes its right edge.
QRect DialKeyboardPage::hoverTipFrameForHotspot(CorvaneHotspotProtocol* hotspot, double t) {
  const QWidget* area = hotspot->parentWidget();
  const double areaHeight = area ? area->height() : 0;
  const double areaWidth = area ? area->width() : 0;
  const corv::ui::Rect h = corv::ui::fromQt(QRectF(hotspot->geometry()), areaHeight);
  const double centre = h.midX();
  double c = 0;
  if (centre - t < 0) {
    c = kTipAtLeftEdge;
  } else if (centre + t <= areaWidth) {
    c = centre - t / 2 - 10;
  } else {
    const double excess = static_cast<float>(centre + t - areaWidth);
    c = centre - t / 2 - excess - 10;
  }
  const QRectF frame = corv::ui::toQt(corv::ui::Rect{c, h.y - 10, t + 16, kHoverTipHeight}, areaHeight);
  return frame.toRect();
}

bool DialKeyboardPage::isCrossSupportedDevicePresent() const { return CrossSupportedDevices::present(); }

void DialKeyboardPage::hideFnHotspotForCrossSupport() {
  if (FnRightHotspotOutlet && isCrossSupportedDevicePresent()) FnRightHotspotOutlet->hide();
}

void DialKeyboardPage::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) {
  HotspotKeyboardPage::setAllPreferencesForProfilePath(settings, path);
  if (dial()) dial()->setAllPreferencesForProfilePath(settings, path);
  refreshRows();
}

void DialKeyboardPage::setBackgroundUIElementsEnabled(bool enabled) {
  HotspotKeyboardPage::setBackgroundUIElementsEnabled(enabled);
  if (dial()) dial()->setBackgroundUIElementsEnabled(enabled);
}

void DialKeyboardPage::currentTabViewDidFadeOutGoingToIndex(std::int64_t index) {
  HotspotKeyboardPage::currentTabViewDidFadeOutGoingToIndex(index);
  if (dial()) dial()->currentTabViewDidFadeOutGoingToIndex(index);
}

void DialKeyboardPage::tabTransitionWillEnd(std::int64_t index) {
  HotspotKeyboardPage::tabTransitionWillEnd(index);
  hideFnHotspotForCrossSupport();
}

void DialKeyboardPage::viewWillSlideOnScreenFromController(DeviceViewController* previous) {
  HotspotKeyboardPage::viewWillSlideOnScreenFromController(previous);
  hideFnHotspotForCrossSupport();
}

void DialKeyboardPage::deviceAdded(const PrefDeviceModel& device) {
  HotspotKeyboardPage::deviceAdded(device);
  hideFnHotspotForCrossSupport();
}

void DialKeyboardPage::newSoftwareInstallNotification(const ipc::Notification&) {
  fadeInAllHotspots();
  hideFnHotspotForCrossSupport();
  showNewSoftwareInappNotification();
}

// The dial keyboard's tour once, unless the agent says it ran, another tour is on screen
// or the successor's support notice is.
void DialKeyboardPage::viewDidSlideOnScreen() {
  KeyboardWithHotspotsBaseController::viewDidSlideOnScreen();
  PageShell* pane = shell();
  if (!pane) return;
  const auto& shown = pane->modalQueue().arrayModalViewControllers();
  const auto* onScreen = shown.empty() ? nullptr : dynamic_cast<const OnboardingViewController*>(shown.front().get());
  const auto* dialTour = onScreen && onScreen->isDialKeyboardTour() ? onScreen : nullptr;
  if (onScreen && !dialTour) return;
  auto agent = proxy();
  const plist::Dictionary settings = agent ? agent->getDeviceSettingsUnitId(modelId(), unitId()) : plist::Dictionary();
  if (AppSSPopupController* popup = pane->aspc()) popup->updateBadge();
  if (dialTour) {
    if (dialTour->dialTourState() == VantorOnboardingViewController::kStateStarted)
      paneLog(kTag, 3, "Onboarding controller is on searching optimized app page.");
    else paneLog(kTag, 3, "Onboarding controller state: %d", dialTour->dialTourState());
    return;
  }
  if (agentvalues::flag(settings.get(kOnBoardingHasRunKey)).value_or(false)) {
    showNewSoftwareInappNotification();
    return;
  }
  if (pane->velmoraSupportNotificationController()) return;
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      makeDialTour(0), [](QWidget*, long, std::optional<bool>) {});
}

// The window's guided tour for the keyboard where the window has the families' tours, else
// the least one.
std::shared_ptr<OnboardingViewController> DialKeyboardPage::makeDialTour(std::int32_t state) {
  if (PageShell* pane = shell())
    if (const GuidedTourMaker& make = pane->guidedTourMaker())
      if (auto tour = make(modelId(), unitId(), extendedModelId(), state, {})) return tour;
  auto least = std::make_shared<VantorOnboardingViewController>(modelId(), unitId(), editorServices().resources);
  least->setOnboardingState(state);
  return least;
}

void DialKeyboardPage::showOnboardingClicked() {
  PageShell* pane = shell();
  if (!pane) return;
  if (pane->modalQueue().isModalNotificationShowingForClass<OnboardingViewController>()) {
    paneLog(kTag, 3, "===> Onboarding already visible!");
    return;
  }
  pane->modalQueue().scheduleModalNotificationWithViewControllerWithCompletionBlock(
      makeDialTour(kTutorialsState), [](QWidget*, long, std::optional<bool>) {});
}

// For an application profile its plug-in's assignments come back (where the device
// supports the plug-in), the plug-ins hear that their tool options changed and the
// Lightroom plug-in is reloaded for it; for all applications there is no profile to name.
void DialKeyboardPage::restoreDefaultSettings() {
  HotspotKeyboardPage::restoreDefaultSettings();
  auto agent = proxy();
  if (!agent || currentConfiguredProfilePath.empty()) return;
  restorePluginAssignmentsOfProfile();
  PageShell* pane = shell();
  if (ipc::NotificationCenter* center = pane ? pane->notificationCenter() : nullptr)
    center->post(kToolOptionsChangedNotification, {},
                 plist::Dictionary{{"path", plist::Value(currentConfiguredProfilePath)}});
  agent->reloadPluginWithModelIdWithExecutablePath(kLightroomPluginGUID, modelId(), currentConfiguredProfilePath);
}

}  // namespace prefpane::keyboardpages
