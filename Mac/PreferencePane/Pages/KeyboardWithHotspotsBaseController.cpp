/*
 * Runs a keyboard page whose keys are hotspots over a picture. A hotspot's tag leads through
 * dictHotspotTagToControlID to a control id, whose assignment is shown in a tip on hover and
 * edited in a popup on click; the two Fn hotspots open a keyboard choice panel instead. The
 * background is disabled while a popup or panel is open. dictPreferences holds the whole settings
 * dictionary, replaced when settings arrive and handed back whole, so entries without a control on
 * the page survive the round trip. Hotspots are shown on the first tab and hidden when the page
 * goes to another.
 */
#include "Mac/PreferencePane/Pages/KeyboardWithHotspotsBaseController.h"

#include <QFontMetricsF>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

#include "Mac/CorvUIControls/FontLookup.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "Untagged";

// The hover tip's height above the picture, per model, in place of the default.
constexpr std::pair<std::uint32_t, double> kHoverTipViewDeltaYDeviceMap[] = {
    {0x6B34C, 17}, {0x6B33B, 55}, {0x6B353, -17}, {0x6B35A, 40}};

// Bottom-up y of a frame in its parent, as the layout rules below are written.
double bottomUpY(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent ? parent->height() - w->y() - w->height() : 0;
}

}  // namespace


// The page owns both receivers, and each is given a reference back to it, so they must not be used
// after the page is gone.
KeyboardWithHotspotsBaseController::KeyboardWithHotspotsBaseController(std::string nibName, std::uint32_t modelId,
                                                                       std::shared_ptr<PrefDeviceModel> model,
                                                                       const ControllerClass& pageClass, const EditorServices& services)
    : KeyboardControllerBase(std::move(nibName), modelId, std::move(model), pageClass, services),
      hotspotReceiver_(std::make_unique<HotspotReceiver<KeyboardWithHotspotsBaseController>>(*this)),
      panelDismissReceiver_(std::make_unique<PopupDismissReceiver<KeyboardWithHotspotsBaseController>>(*this)) {}

KeyboardWithHotspotsBaseController::~KeyboardWithHotspotsBaseController() {
  // An open popup or panel is shut down before the members are destroyed. The timer is cancelled
  // because its callback captures this page.
  if (popup_) popup_->deInit();
  if (keyboardChooseViewController_) keyboardChooseViewController_->deInit();
  if (reenableTimer_) reenableTimer_->cancel();
}

QString KeyboardWithHotspotsBaseController::hoverTipText(const QString& text) {
  if (text.size() <= kHoverTipMaxCharacters) return text;
  qsizetype keep = kHoverTipMaxCharacters;
  // A cut between the two halves of a surrogate pair would leave a broken character, so the cut
  // moves back by one. The limit applies to the text before the three dots; a text of exactly the
  // limit is returned unchanged.
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + "...";
}

TaskIdMappings KeyboardWithHotspotsBaseController::taskIdMappings() const {
  return TaskIdMappings::defaultsForDeviceType(kGenericDeviceType);
}

// Right of a key in the picture's left half, left of it otherwise.
double KeyboardWithHotspotsBaseController::assignmentPopupXOriginForHotspot(CorvaneHotspotProtocol* hotspot) const {
  if (!hotspot) return 0;
  const double middle = sideDeviceImage ? sideDeviceImage->x() + sideDeviceImage->width() * 0.5 : 0;
  const QRect h = hotspot->geometry();
  // The key's left edge is compared with the picture's middle. For a picture at 100 that is 600
  // wide the middle is 400: a key at 200, 30 wide, gives 242, and a key at 500 gives 488.
  return middle >= h.x() ? h.x() + h.width() + 12.0 : h.x() - 12.0;
}

bool KeyboardWithHotspotsBaseController::isKeyHotspot(const CorvaneHotspotProtocol* hotspot) const {
  // fnHotSpotArray holds the hotspots given to loadAndConfigureAssignmentHotspots. The Fn hotspots
  // have their own outlets and are recognised by isFnHotspot.
  for (const auto& key : fnHotSpotArray)
    if (key == hotspot) return true;
  return false;
}

bool KeyboardWithHotspotsBaseController::isFnHotspot(const CorvaneHotspotProtocol* hotspot) const {
  return hotspot && (hotspot == FnLeftHotspotOutlet.data() || hotspot == FnRightHotspotOutlet.data());
}

void KeyboardWithHotspotsBaseController::setFnHotspotsVisible(bool visible) {
  for (CorvaneBezierPathHotspotView* fn : {FnLeftHotspotOutlet.data(), FnRightHotspotOutlet.data()})
    if (fn) fn->setVisible(visible);
}

void KeyboardWithHotspotsBaseController::loadAndConfigureAssignmentHotspots(
    const std::vector<CorvaneHotspotProtocol*>& hotspots) {
  // The pointers passed in must not be null, as the loop below uses them untested. The Fn and tip
  // outlets have to be set before this call, or they are left unconfigured.
  fnHotSpotArray.assign(hotspots.begin(), hotspots.end());
  for (CorvaneHotspotProtocol* hotspot : hotspots) {
    hotspot->setDelegate(hotspotReceiver_.get());
    hotspot->clickable = true;
  }
  for (CorvaneBezierPathHotspotView* fn : {FnLeftHotspotOutlet.data(), FnRightHotspotOutlet.data()})
    if (fn) {
      fn->setDelegate(hotspotReceiver_.get());
      fn->clickable = true;
    }
  // Hidden first because showHideFnHotspotOutlets, reached through fadeInAllHotspots, leaves them
  // as they are when the pair is present but another tab is current.
  setFnHotspotsVisible(false);
  if (hoverTipView) {
    // Remembers the tip's original x before a hover moves it; hoverTipFrameForHotspot falls back
    // on it for keys near the left edge.
    hoverTipViewDeltaX = hoverTipView->x();
    hoverTipView->hide();
    hoverTipView->setStyleSheet("background-color: rgb(1, 234, 209);");
  }
  fadeInAllHotspots();
  refreshRows();
}

void KeyboardWithHotspotsBaseController::fadeInAllHotspots() {
  if (currentTabIndex == 0)
    for (const auto& hotspot : fnHotSpotArray)
      if (hotspot) hotspot->show();
  showHideFnHotspotOutlets();
}

// The Fn hotspots only for a linked-pair keyboard with a linked-pair mouse listed, and
// shown on the first tab only.
void KeyboardWithHotspotsBaseController::showHideFnHotspotOutlets() {
  PageShell* pane = shell();
  if (pane && pane->isColvetKeyboard(modelId()) && pane->isColvetMousePaired()) {
    // Nothing changes on another tab. The hotspots were hidden on the way there and come back when
    // a transition to tab 0 ends.
    if (currentTabIndex != 0) return;
    paneLog(kTag, 3, "-- colvet compliant device was added. Showing the Fn Hotspots.");
    setFnHotspotsVisible(true);
  } else {
    setFnHotspotsVisible(false);
  }
}

void KeyboardWithHotspotsBaseController::deviceAdded(const PrefDeviceModel& device) {
  paneLog(kTag, 3, "[deviceAdded: %s]", device.name.c_str());
  // A new device can complete the keyboard and mouse pair and can also belong in an open panel's
  // list, so both are brought up to date. deviceRemoved does the same for the opposite case.
  showHideFnHotspotOutlets();
  if (keyboardChooseViewController_) keyboardChooseViewController_->reloadMice();
}

void KeyboardWithHotspotsBaseController::deviceRemoved(const PrefDeviceModel&) {
  showHideFnHotspotOutlets();
  if (keyboardChooseViewController_) keyboardChooseViewController_->reloadMice();
}

void KeyboardWithHotspotsBaseController::hideKeyHotspots() {
  for (const auto& hotspot : fnHotSpotArray)
    if (hotspot) hotspot->hide();
}

// Hover.

void KeyboardWithHotspotsBaseController::hotspotEntered(CorvaneHotspotProtocol* hotspot) {
  if (!hotspot) return;
  // With a popup open, hotspots other than the one it belongs to must not react. Hover is switched
  // off on entry and back on in hotspotExited, so the two conditions have to stay the same.
  if (popup_ && hotspot != currentHotSpot) {
    hotspot->setHoverable(false);
    return;
  }
  paneLog(kTag, 3, "hotspot Entered %lld", static_cast<long long>(hotspot->HotspotTag.value_or(-1)));
  if (isFnHotspot(hotspot)) {
    if (hoverTipView) hoverTipView->hide();
    return;
  }
  // A hotspot without a tag is looked up as -1, and a tag that is not in the map gives control id
  // 0, which is then checked against the device's list like other ids.
  const auto control = dictHotspotTagToControlID.find(hotspot->HotspotTag.value_or(-1));
  const std::int64_t controlId = control == dictHotspotTagToControlID.end() ? 0 : control->second;
  const QString tip = controlIsOnDevice(controlId)
                          ? QString::fromStdString(getControlIDAssignment(static_cast<std::int32_t>(controlId)))
                          : paneLocalizedString(resources(), kKeyCannotBeAssigned);
  populateHoverTipWithStringForHotSpot(tip, hotspot);
  if (hoverTipView) hoverTipView->show();
}

// The agent lists the controls the device itself reports ("controlIDs"); a key of the
// page's picture that the device lacks cannot be assigned. Without the list every key can.
bool KeyboardWithHotspotsBaseController::controlIsOnDevice(std::int64_t controlId) const {
  const plist::Array* controls = dictPreferences.getArray(kDaemonKeyControlIDs);
  if (!controls) return true;
  for (const plist::Value& id : *controls)
    if (id.readInteger() == controlId) return true;
  return false;
}

void KeyboardWithHotspotsBaseController::hotspotExited(CorvaneHotspotProtocol* hotspot) {
  if (!hotspot) return;
  paneLog(kTag, 3, "hotspot Exited %lld", static_cast<long long>(hotspot->HotspotTag.value_or(-1)));
  // Returns without touching the tip, because entering this hotspot under an open popup did not
  // show one.
  if (popup_ && hotspot != currentHotSpot) {
    hotspot->setHoverable(true);
    return;
  }
  if (hoverTipView) hoverTipView->hide();
}

void KeyboardWithHotspotsBaseController::populateHoverTipWithStringForHotSpot(const QString& text,
                                                                              CorvaneHotspotProtocol* hotspot) {
  if (!hotspot || !hoverTip || !hoverTipView) return;
  paneLog(kTag, 3, "populateHoverTipWithString %lld", static_cast<long long>(hotspot->HotspotTag.value_or(-1)));
  const QString shown = hoverTipText(text);
  const QFont font = corv::ui::fontWithNameOrDefault(QString("CorvText-Regular"), kHoverTipPointSize);
  hoverTip->setFont(font);
  hoverTip->setText(shown);

  // Measured on the shortened text in the label's own font, so that the frame fits what is shown.
  // The frame is 16 wider than the text and the label starts at 8, which leaves about 8 points on
  // either side.
  const double w = QFontMetricsF(font).horizontalAdvance(shown);
  hoverTipView->setGeometry(hoverTipFrameForHotspot(hotspot, w));
  hoverTip->setGeometry(8, 0, static_cast<int>(std::ceil(w)), static_cast<int>(kHoverTipHeight));
}

QRect KeyboardWithHotspotsBaseController::hoverTipFrameForHotspot(CorvaneHotspotProtocol* hotspot, double w) {
  // The model's offset is looked up until it is found, then kept. A model that is not in the map
  // keeps the present hoverTipViewDeltaY. Both the hotspot and hoverTipView must exist here;
  // populateHoverTipWithStringForHotSpot tests them before it calls.
  if (!deltaYFromModel_) {
    for (const auto& [pid, offset] : kHoverTipViewDeltaYDeviceMap)
      if (pid == modelId()) {
        hoverTipViewDeltaY = offset;
        deltaYFromModel_ = true;
      }
  }
  const QRect h = hotspot->geometry();
  const double c = h.x() + h.width() * 0.5;
  const auto* path = qobject_cast<const CorvaneBezierPathHotspotView*>(hotspot);
  const bool below = path && path->hoverTipPos == kHoverTipBelowKeyPos;
  const QWidget* area = hotspot->parentWidget();
  const double areaWidth = area ? area->width() : 0;

  double y = 0;  // bottom-up, in the hotspot's parent
  if (below) {
    y = bottomUpY(hotspot) - 65.0;
  } else {
    const double sideTop = sideDeviceImage ? bottomUpY(sideDeviceImage) + sideDeviceImage->height() : 0;
    const double tabY = tabViewOutlet ? bottomUpY(tabViewOutlet) : 0;
    // Measures down from the picture's top edge. With that edge at 400, an offset of 55, a tip 30
    // high and a tab view at 20, y is 400 - 55 - 30 - 20 = 295. A negative offset raises the tip.
    y = sideTop - hoverTipViewDeltaY - hoverTipView->height() - tabY;
  }
  double x = 0;
  // Three cases keep the tip inside the area. With an area 800 wide and text 100 wide, a key
  // centred at 60 uses the remembered x, one at 400 gives 400 - 50 - 10 = 340, and one at 750
  // exceeds the area by 50 and gives 750 - 50 - 50 - 10 = 640. A tip below its key is moved
  // further right.
  if (c - w < 0) {
    x = hoverTipViewDeltaX + (below ? 30.0 : 0.0);
  } else if (c + w <= areaWidth) {
    x = c - w * 0.5 - 10.0 + (below ? 60.0 : 0.0);
  } else {
    const float excess = static_cast<float>(c + w - areaWidth);
    x = c - w * 0.5 - excess - 10.0 + (below ? 30.0 : 0.0);
  }
  const QWidget* tipParent = hoverTipView->parentWidget();
  const double parentHeight = tipParent ? tipParent->height() : 0;
  // Turns the bottom-up y into Qt's top-down one: the top edge is the parent's height less y and
  // less the tip's height.
  return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(parentHeight - y - kHoverTipHeight)),
               static_cast<int>(std::lround(w + 16.0)), static_cast<int>(kHoverTipHeight));
}

// Selection and the popup.

void KeyboardWithHotspotsBaseController::hotspotSelected(CorvaneHotspotProtocol* hotspot) {
  if (uiIsDisabled() || !hotspot || !hotspot->clickable) return;
  // Hover stays off while a popup or panel belongs to this hotspot. requestPopupClose and
  // popupDidDismiss restore it, and the branch for a key that cannot be assigned does so at once.
  hotspot->setHoverable(false);
  // Has to be set before a popup opens: hotspotEntered and hotspotExited use it to recognise the
  // popup's own hotspot, and requestPopupClose to reset it.
  currentHotSpot = hotspot;
  const auto control = dictHotspotTagToControlID.find(hotspot->HotspotTag.value_or(-1));
  const std::int64_t controlId = control == dictHotspotTagToControlID.end() ? 0 : control->second;
  if (auto* path = qobject_cast<CorvaneBezierPathHotspotView*>(hotspot)) path->controlId = controlId;
  if (hoverTipView) hoverTipView->hide();
  paneLog(kTag, 3, "[KeyboardWithHotspotsBaseController hotSpotSelected] - tag is (%lld)",
          static_cast<long long>(hotspot->HotspotTag.value_or(-1)));
  if (isKeyHotspot(hotspot) && !controlIsOnDevice(controlId)) {
    // Nothing to choose: the tip tells why.
    paneLog(kTag, 2, "-- control 0x%02llx is not on the device: it cannot be assigned", static_cast<long long>(controlId));
    hotspot->setHoverable(true);
    populateHoverTipWithStringForHotSpot(paneLocalizedString(resources(), kKeyCannotBeAssigned), hotspot);
    if (hoverTipView) hoverTipView->show();
  } else if (isKeyHotspot(hotspot)) {
    if (!popup_) showAssignmentPopUpFor(hotspot);
  } else if (isFnHotspot(hotspot)) {
    FnHotspotSelected();
  }
}

// The Fn-key choice panel.

void KeyboardWithHotspotsBaseController::FnHotspotSelected() {
  // A click on an Fn hotspot works as a toggle: with the panel open it only asks for dismissal,
  // and the clean-up happens in popupDidDismiss.
  if (keyboardChooseViewController_) {
    // The dismissal comes back as popupDidDismiss.
    keyboardChooseViewController_->view()->dismissPopupView();
    return;
  }
  for (CorvaneBezierPathHotspotView* fn : {FnLeftHotspotOutlet.data(), FnRightHotspotOutlet.data()})
    if (fn) fn->setHoverable(false);
  showFnChoosePanel();
}

void KeyboardWithHotspotsBaseController::showFnChoosePanel() {
  paneLog(kTag, 3, "[KeyboardWithHotspotsBaseController showFnChoosePanel]");
  // The panel is placed from the first tab's page, so without one it is not opened.
  QWidget* tab = tabViewOutlet && tabViewOutlet->count() > 0 ? tabViewOutlet->widget(0) : nullptr;
  if (!tab) return;
  keyboardChooseViewController_ = std::make_unique<FnKeyboardChooseViewController>(
      FnKeyboardChooseViewController::kNibName, shell(), editorServices().resources);
  // Stays in force until popupDidDismiss enables the background again after its delay.
  setBackgroundUIElementsEnabled(false);
  CorvaneRectangularPopupView* panel = keyboardChooseViewController_->view();
  const CorvaneBezierPathHotspotView* fn = FnRightHotspotOutlet ? FnRightHotspotOutlet.data() : FnLeftHotspotOutlet.data();
  // The panel lies over the keyboard's picture and keys, in the view the Fn hotspots lie
  // in, placed from the first tab's frame.
  QWidget* surface = fn && fn->parentWidget() && fn->parentWidget()->isAncestorOf(tab) ? fn->parentWidget() : tab;
  panel->setParent(surface);
  // mapTo needs an ancestor of the tab, which the choice of surface guarantees. When the surface
  // is the tab itself, no shift is needed.
  const QPoint tabOrigin = surface == tab ? QPoint() : tab->mapTo(surface, QPoint());
  // This is the panel's right edge, which is why its width is taken off below. With a tab 800
  // wide, an Fn hotspot 40 wide and a panel 300 wide, the panel's x in the tab is 400 - 20 - 300 =
  // 80 plus kFnPanelRightOfCentre.
  const double right = tab->width() * 0.5 + kFnPanelRightOfCentre - 0.5 * (fn ? fn->width() : 0);
  panel->move(tabOrigin.x() + static_cast<int>(std::lround(right)) - panel->width(),
              tabOrigin.y() + static_cast<int>(kFnPanelTop));
  // Taken before the panel can be resized; moreLessButtonClicked returns to this height.
  keyboardChooserHeightDefaultConstraintConstant = static_cast<float>(panel->height());
  panel->setRoundedPopupViewAllowDismissing(1);
  panel->setupMonitors();
  panel->setDelegate(panelDismissReceiver_.get());
  keyboardChooseViewController_->setDelegate(this);
  panel->show();
  panel->raise();
}

void KeyboardWithHotspotsBaseController::moreLessButtonClicked(bool more, float sizeDifference) {
  CorvaneRectangularPopupView* panel = keyboardChooseViewController_ ? keyboardChooseViewController_->view() : nullptr;
  if (!panel) return;
  // Growing adds to the current height, while shrinking ignores sizeDifference and goes back to
  // the stored height, so repeated clicks do not add up. A panel 200 high grows by 120 to 320 and
  // then returns to 200.
  const int height = more ? static_cast<int>(std::lround(panel->height() + sizeDifference))
                          : static_cast<int>(std::lround(keyboardChooserHeightDefaultConstraintConstant));
  // The panel is the animation's parent, so the animation cannot outlive it.
  auto* resize = new QPropertyAnimation(panel, "size", panel);
  resize->setEndValue(QSize(panel->width(), height));
  resize->setDuration(PageFades::milliseconds(kFnPanelResizeSeconds));
  runThen(resize, nullptr);
}

void KeyboardWithHotspotsBaseController::popupDidDismiss(CorvaneRectangularPopupView* panelView) {
  paneLog(kTag, 3, "[KeyboardWithHotspotsBaseController popupDidDismiss]");
  // The panel may be dismissing itself from one of its own buttons: it goes once that
  // click is done.
  if (std::unique_ptr<FnKeyboardChooseViewController> panel = std::move(keyboardChooseViewController_)) {
    // keyboardChooseViewController_ is already empty here, so a second dismissal skips this block
    // and device notices no longer reach the closing panel. The view leaves the page at once,
    // though its deletion waits for the event loop.
    if (panelView) {
      panel->deInit();
      panelView->hide();
      panelView->setParent(nullptr);
      panelView->deleteLater();
    }
    // Ownership passes to the event loop. Without the release, the controller would be destroyed
    // at the end of this block, possibly during one of its own calls.
    panel.release()->deleteLater();
  }
  PageShell* pane = shell();
  if (!pane) return;
  QPointer<QObject> page = lifeAnchor();
  // The background comes back only after the delay. The callback checks the anchor because the
  // page can be gone by then, and the Fn hotspots are reset before everything is enabled.
  reenableTimer_ = pane->mainLoop().addTimer(kFnPanelReenableDelay, [this, page] {
    if (!page) return;
    for (CorvaneBezierPathHotspotView* fn : {FnLeftHotspotOutlet.data(), FnRightHotspotOutlet.data()})
      if (fn) fn->resetHotspot();
    setBackgroundUIElementsEnabled(true);
  });
}

void KeyboardWithHotspotsBaseController::showAssignmentPopUpFor(CorvaneHotspotProtocol* hotspot) {
  QWidget* tab = tabViewOutlet && tabViewOutlet->count() > 0 ? tabViewOutlet->widget(0) : nullptr;
  QWidget* surface = hotspot ? hotspot->parentWidget() : nullptr;
  if (!tab || !hotspot || !surface) return;
  setBackgroundUIElementsEnabled(false);
  const auto control = dictHotspotTagToControlID.find(hotspot->HotspotTag.value_or(-1));
  const auto controlId = static_cast<std::int32_t>(control == dictHotspotTagToControlID.end() ? 0 : control->second);
  PageShell* pane = shell();
  // popupClass returns a callable that builds the popup. Without a shell, the device model passed
  // to it is null.
  popup_ = assignment::AssignmentPopupViewController::popupClass(editorServices())(
      kAssignmentPopupNibName, pane ? pane->findDeviceByPid(modelId()) : nullptr, controlId, false, taskIdMappings());
  popup_->setWindow(pane);
  popup_->setDelegate(this);
  // The content is handed over before populateAssignmentWithPosition is called; a new setter
  // belongs above that call too.
  popup_->setArrayAdditionalAssignments(additionalAssignmentsForControlID(controlId));
  popup_->setLocalizedEntries(localizedEntries());
  popup_->setApplyToAllButtonVisible(applyToAllButtonVisible());
  CorvaneRectangularPopupView* view = popup_->view();
  // Transparent from the start, so the popup is not seen at its first position before
  // placeAssignmentPopupForHotspot moves it.
  PageFades::setOpacity(view, 0.0);
  // The popup lies over the keyboard's picture and hotspots, in the view that holds them.
  view->setParent(surface);
  popup_->populateAssignmentWithPosition(
      QPoint(static_cast<int>(std::lround(assignmentPopupXOriginForHotspot(hotspot))), kAssignmentPopupTop));
  placeAssignmentPopupForHotspot(hotspot, *tab);
}

void KeyboardWithHotspotsBaseController::placeAssignmentPopupForHotspot(CorvaneHotspotProtocol* hotspot, QWidget& tab) {
  CorvaneRectangularPopupView* view = popup_->view();
  QWidget* surface = view ? view->parentWidget() : nullptr;
  if (!surface) return;
  const QRect h = hotspot->geometry();
  const QSize size = popup_->preferredViewSize();
  const double width = size.width();
  // Used when there is no side picture. Otherwise the picture's centre is converted through global
  // coordinates, since the picture and the popup can have different parents.
  double middle = surface->width() * 0.5;
  if (sideDeviceImage && sideDeviceImage->parentWidget())
    middle = surface->mapFromGlobal(sideDeviceImage->mapToGlobal(sideDeviceImage->rect().center())).x();
  // Beside the hotspot, on the side of the keyboard's middle, and inside the view.
  const double x = popupLeftBesideKey(h, width, surface->width(), h.center().x() <= middle, 12.0, 36.0);
  const int tabTop = surface->mapFromGlobal(tab.mapToGlobal(QPoint(0, 0))).y();
  double y = tabTop + kAssignmentPopupTop;
  // Moves the popup up if it would pass the bottom margin. On a surface 600 high, a popup 400 high
  // can start no lower than 200 less the margin. If it is taller than the surface, the outer max
  // wins and the top edge stays at the margin.
  y = std::max(kPopupEdgeMargin, std::min(y, surface->height() - size.height() - kPopupEdgeMargin));
  popup_->moveToOrigin(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
  view->raise();
  paneLog(kTag, 3, "-- popup at %d, %d (hotspot at %d, %d; width %.0f)", view->x(), view->y(), h.x(), h.y(), width);
}

double KeyboardWithHotspotsBaseController::popupLeftBesideKey(const QRect& key, double popupWidth, double areaWidth,
                                                              bool preferRight, double rightGap, double leftGap) {
  // With an area of 1000, a popup 300 wide and gaps of 12 and 36, a key at 200 that is 40 wide
  // gives right = 252 and left = -136, so the popup goes right. A key at 800 gives left = 464,
  // where a popup that prefers the left goes if the margin allows.
  const double right = key.x() + key.width() + rightGap;
  const double left = key.x() - leftGap - popupWidth;
  const bool rightFits = right + popupWidth <= areaWidth - kPopupEdgeMargin;
  const bool leftFits = left >= kPopupEdgeMargin;
  // The preferred side is given up only if it does not fit and the other one does. If neither
  // fits, it is kept and the clamp below pulls the popup into the area, where it may cover the
  // key.
  double x = preferRight ? (rightFits || !leftFits ? right : left) : (leftFits || !rightFits ? left : right);
  return std::max(kPopupEdgeMargin, std::min(x, areaWidth - popupWidth - kPopupEdgeMargin));
}

void KeyboardWithHotspotsBaseController::requestPopupClose(std::int32_t reason) {
  paneLog(kTag, 3, "[KeyboardWithHotspotsBaseController requestPopupClose - reason : %s]",
          reason == 1 ? "left click" : "escape");
  // A close request can arrive after the popup has gone; it then returns before touching the
  // hotspot.
  if (!popup_) {
    paneLog(kTag, 3, "-- assignment popup has already been removed. Ignoring.");
    return;
  }
  // popupGone is passed along as the follow-up, so that settings held back during editing are read
  // once the popup is out of the way.
  closePopupWithFade(popup_, [this] { popupGone(); });
  // A path hotspot has a reset of its own; for other kinds hover and selection are restored one by
  // one.
  if (auto* path = qobject_cast<CorvaneBezierPathHotspotView*>(currentHotSpot.data())) path->resetHotspot();
  else if (currentHotSpot) {
    currentHotSpot->setHoverable(true);
    currentHotSpot->setSelected(false);
  }
}

void KeyboardWithHotspotsBaseController::popupGone() {
  if (!rereadWhenPopupCloses_) return;
  // Cleared before the refresh, so that a change noticed while it runs can set the flag again.
  rereadWhenPopupCloses_ = false;
  refreshSettings();
}

// Bulk state.

void KeyboardWithHotspotsBaseController::setAllHotspotsEnabled(bool enabled) {
  paneLog(kTag, 3, "setAllHotspotsEnabled: %s", enabled ? "enabled" : "disabled");
  QWidget* page = view();
  if (!page) return;
  // Goes through the view's direct children only. The selection is cleared when enabling as well
  // as when disabling.
  for (QObject* child : page->children())
    if (auto* hotspot = qobject_cast<CorvaneHotspotProtocol*>(child)) {
      paneLog(kTag, 3, "-- setting hotspot tag %lld (%s) as %s", static_cast<long long>(hotspot->HotspotTag.value_or(-1)),
              hotspot->metaObject()->className(), enabled ? "enabled" : "disabled");
      hotspot->setHoverable(enabled);
      hotspot->setSelected(false);
    }
}

void KeyboardWithHotspotsBaseController::setBackgroundUIElementsEnabled(bool enabled) {
  if (useFKeysAsStandardOutlet) {
    // The checkbox's state is saved on disabling and put back on enabling, so one that was off for
    // a specific profile does not come back on. Calls have to alternate: a second disable would
    // save the state the first one set, and the checkbox would then stay off.
    if (!enabled) {
      fnAsStandardKeysButtonWasEnabledBeforeBulkUIChange_ = useFKeysAsStandardOutlet->isEnabled();
      useFKeysAsStandardOutlet->setEnabled(false);
    } else {
      useFKeysAsStandardOutlet->setEnabled(fnAsStandardKeysButtonWasEnabledBeforeBulkUIChange_);
    }
  }
  setAllHotspotsEnabled(enabled);
  KeyboardControllerBase::setBackgroundUIElementsEnabled(enabled);
}

void KeyboardWithHotspotsBaseController::userSelectedAllAplicationsOrSpecificProfile(bool allApplications) {
  if (useFKeysAsStandardOutlet) useFKeysAsStandardOutlet->setEnabled(allApplications && !uiIsDisabled());
  // The saved state follows the profile choice as well, so that closing an open popup or panel
  // restores the checkbox for the new choice and not for the one before it.
  fnAsStandardKeysButtonWasEnabledBeforeBulkUIChange_ = allApplications;
}

// Settings: the whole dictionary in and out.

void KeyboardWithHotspotsBaseController::setAllPreferencesForProfilePath(const plist::Dictionary& settings,
                                                                         const std::string& path) {
  paneLog(kTag, 3, "Setting all preferences for profile path: %s", path.c_str());
  // Handles the F-keys setting alone and does not call the base version. Without the key, the
  // checkbox and its label are hidden unless all devices are to be shown.
  const std::optional<bool> fKeys = agentvalues::flag(settings.get(kDaemonKeyFnKeyInversion));
  if (showAllDevices() || fKeys) {
    setCheckbox(useFKeysAsStandardOutlet, fKeys.value_or(false));
  } else {
    if (useFKeysAsStandardOutlet) useFKeysAsStandardOutlet->hide();
    if (QWidget* label = getUseFKeysAsStandardLabelOutlet()) label->hide();
  }
  // Replaces the whole dictionary, including entries this page has no control for;
  // getCurrentUISettingsForProfilePath later returns them along with the checkbox's value.
  dictPreferences = settings;
}

std::optional<plist::Dictionary> KeyboardWithHotspotsBaseController::getCurrentUISettingsForProfilePath(
    const std::string&) {
  // On a page without this checkbox, the value received from the agent stays in the dictionary
  // unchanged.
  if (useFKeysAsStandardOutlet)
    dictPreferences.set(kDaemonKeyFnKeyInversion, plist::Value(checkboxIsOn(useFKeysAsStandardOutlet)));
  return dictPreferences;
}

void KeyboardWithHotspotsBaseController::prepareDefaultSettings(plist::Dictionary& defaults) {
  // The defaults handed back carry no value for these two keys.
  defaults.remove(kDaemonKeyFnKeyInversion);
  defaults.remove(kDaemonKeyBacklight);
}

// A settings change for this keyboard is read again whole (after an open popup closes),
// so the next whole write carries the agent's values.
void KeyboardWithHotspotsBaseController::dataFromDaemonViaVC(const plist::Dictionary& userInfo) {
  KeyboardControllerBase::dataFromDaemonViaVC(userInfo);
  if (!isSettingsChangeToReread(userInfo)) return;
  paneLog(kTag, 3, "[handleSettingsChanged] - settings changed");
  // A flag and not a count: several changes that arrive while the popup is open lead to a single
  // read, made by popupGone.
  if (popup_) rereadWhenPopupCloses_ = true;
  else refreshSettings();
}

// Tabs and slides.

void KeyboardWithHotspotsBaseController::currentTabViewDidFadeOutGoingToIndex(std::int64_t index) {
  paneLog(kTag, 3, "[%s currentTabViewDidFadeOutGoingToIndex] - index (%lld)", pageClass().name(),
          static_cast<long long>(index));
  // Going to the first tab restores only the mappings and the picture here. The hotspots follow in
  // tabTransitionWillEnd, when the transition is about to end.
  if (index == 0) {
    if (PageShell* pane = shell()) pane->setDefaultTaskIdMappings();
    // The keys' picture comes back for its keys (it made way for another tab's content).
    if (sideDeviceImage) sideDeviceImage->show();
    return;
  }
  setFnHotspotsVisible(false);
  hideKeyHotspots();
}

void KeyboardWithHotspotsBaseController::tabTransitionWillEnd(std::int64_t index) {
  // The overlap is tested at this point because it depends on where the picture has slid to and on
  // which tab is current.
  if (index == 0) fadeInAllHotspots();
  else if (sidePictureCoversTabContent()) {
    paneLog(kTag, 3, "-- the side picture would cover tab %lld: hidden while it shows", static_cast<long long>(index));
    sideDeviceImage->hide();
  }
}

// Whether the side picture, where it slid to, lies over a shown widget of the current tab.
bool KeyboardWithHotspotsBaseController::sidePictureCoversTabContent() const {
  QWidget* tab = tabViewOutlet ? tabViewOutlet->currentWidget() : nullptr;
  if (!sideDeviceImage || !sideDeviceImage->isVisible() || !tab) return false;
  // Both rectangles are in global coordinates, since the picture and the tab's widgets have
  // different parents. The search includes nested widgets, and rectangles that merely touch do not
  // count: a picture covering x 0 to 299 does not meet a widget that starts at 300.
  const QRect picture(sideDeviceImage->mapToGlobal(QPoint(0, 0)), sideDeviceImage->size());
  for (const QWidget* part : tab->findChildren<QWidget*>())
    if (part->isVisible() && QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).intersects(picture)) return true;
  return false;
}

void KeyboardWithHotspotsBaseController::viewWillSlideOnScreenFromController(DeviceViewController* previous) {
  KeyboardControllerBase::viewWillSlideOnScreenFromController(previous);
  // Hidden first for the same reason as in loadAndConfigureAssignmentHotspots: the next call may
  // leave the Fn hotspots untouched on another tab.
  setFnHotspotsVisible(false);
  fadeInAllHotspots();
  refreshRows();
}

void KeyboardWithHotspotsBaseController::viewDidSlideOffScreen() {
  KeyboardControllerBase::viewDidSlideOffScreen();
  // Hidden here because the page can slide away without an exit message from the hovered key.
  if (hoverTipView) hoverTipView->hide();
  setFnHotspotsVisible(false);
  hideKeyHotspots();
}

}  // namespace prefpane
