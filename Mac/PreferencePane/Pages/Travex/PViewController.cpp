/*
 * Builds and runs the Travex tab: a normal page with the arrangement editor and its choices, and a
 * landing page with an animated pointer. User choices go to the delegate, in part a turn of the
 * event loop later, and the delegate is looked up when the call is made. Whether a cable is
 * attached is asked of the agent by askCableAttached() and kept in cableConnected_; later steps
 * read that copy, so the question has to come first. PView creates the controller once and turns
 * Qt's show and hide events into the appear and disappear calls.
 */
#include "Mac/PreferencePane/Pages/Travex/PViewController.h"

#include <QDesktopServices>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"

#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

// The choices of the three two-way popups, in item order.
struct PopupItems {
  const char* name;
  const char* first;
  const char* second;
};
// The order of the two keys is the item order of the popup, so swapping them changes what a
// selected index means.
constexpr PopupItems kClipboardItems{"clipboardSync", "TravexClipboardShare", "TravexClipboardDontShare"};
constexpr PopupItems kHotCornerItems{"hotCorners", "TravexCornersAllowed", "TravexCornersBlocked"};
constexpr PopupItems kCtrlKeyItems{"ctrlKeyEnabled", "TravexSwitchAlways", "TravexSwitchWithCtrl"};

CorvanePopupButtonView* popup(const PaneResources& resources, QWidget* parent, const PopupItems* items,
                              const char* name, QRect frame) {
  auto* button = new CorvanePopupButtonView(parent);
  // With items the object name comes from the table and the name argument is ignored; without them
  // the popup starts empty under the given name.
  button->setObjectName(items ? items->name : name);
  button->setGeometry(frame);
  if (items) {
    button->addItemWithTitle(paneLocalizedString(resources, items->first));
    button->addItemWithTitle(paneLocalizedString(resources, items->second));
  }
  return button;
}

constexpr const char* kTag = "PViewController";
const QColor kArrangementBackgroundCorded(27, 28, 29);

QLabel* caption(const PaneResources& resources, QWidget* parent, const char* key, QRect frame) {
  auto* label = new QLabel(paneLocalizedString(resources, key), parent);
  label->setGeometry(frame);
  return label;
}

void colourCaption(QLabel* label, const QColor& colour) {
  if (!label) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->update();
}

// The landing page's pictures: a laptop and the pointer, drawn.
QPixmap laptopPicture() {
  QPixmap picture(120, 80);
  // A new pixmap has undefined contents, so it is cleared before drawing.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(88, 90, 91));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(14, 0, 92, 62), 4, 4);
  p.setBrush(QColor(26, 27, 28));
  // The screen leaves a border of 6 on each side of the lid: 20 to 100 within 14 to 106, and 6 to
  // 56 within 0 to 62.
  p.drawRect(QRectF(20, 6, 80, 50));
  p.setBrush(QColor(88, 90, 91));
  p.drawRoundedRect(QRectF(0, 64, 120, 10), 3, 3);
  return picture;
}
QPixmap pointerPicture() {
  QPixmap picture(16, 24);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(1, 1);
  arrow.lineTo(1, 20);
  arrow.lineTo(6, 15);
  arrow.lineTo(10, 23);
  arrow.lineTo(13, 21);
  arrow.lineTo(9, 14);
  arrow.lineTo(15, 14);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  return picture;
}

// The pointer's way from one laptop to the other: the cubic flattened into points, its
// first and last point repeated so that the pointer rests at each laptop for a while.
std::vector<QPointF> pointerPath(QPointF start, QPointF end, double restFraction) {
  QPainterPath path(start);
  // Both control points lie 35 inwards and 45 above the ends (y grows downwards), which makes the
  // way an arch.
  path.cubicTo(QPointF(start.x() + 35, start.y() - 45), QPointF(end.x() - 35, end.y() - 45), end);
  std::vector<QPointF> points;
  for (const QPolygonF& polygon : path.toSubpathPolygons())
    for (const QPointF& point : polygon) points.push_back(point);
  if (points.empty()) return {start, end};
  // The fraction is measured against the curve's own points and split between both ends. With 16
  // points and 0.375 each end gets 3 extra, 22 in all.
  const std::size_t repeats = static_cast<std::size_t>(std::lround(points.size() * restFraction / 2));
  std::vector<QPointF> padded(repeats, points.front());
  padded.insert(padded.end(), points.begin(), points.end());
  padded.insert(padded.end(), repeats, points.back());
  return padded;
}

}  // namespace

PViewController::PViewController(QWidget* view, const QBUIDaemonInterface& link, const PaneResources& resources)
    : resources_(resources), view_(view) {
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QStackedWidget(view);
  tabs_->setObjectName("travexTabs");
  layout->addWidget(tabs_);
  auto* normal = new QWidget;
  normal->setObjectName("travexNormalView");
  auto* unused = new QWidget;
  auto* landing = new QWidget;
  landing->setObjectName("travexLandingPage");
  // The order sets the tab indices: normal is 0, the landing page is 2. The empty widget between
  // them holds index 1, and without it the landing page would move.
  tabs_->addWidget(normal);
  tabs_->addWidget(unused);
  tabs_->addWidget(landing);
  buildNormalView(normal, link);
  buildLandingPage(landing);
  // Needs the outlets that buildNormalView() creates, so it comes after it.
  wireChoices();
}

void PViewController::onNextTurn(std::function<void(PViewControllerDelegate&)> call) {
  if (!view_) return;
  // The view is the timer's context, so a call still waiting when the view is destroyed is
  // dropped. The delegate is read when the timer fires, so one that was cleared meanwhile is not
  // called.
  QTimer::singleShot(0, view_.data(), [this, call = std::move(call)] {
    if (delegate_) call(*delegate_);
  });
}

// The controls send their actions on the turn after they changed (to a target that lives):
// the delegate is called from there.
void PViewController::wireChoices() {
  linkToKeyboardOutlet->setTarget(view_);
  // This action passes the popup itself; the others pass the controller, from which the delegate
  // can reach the outlets.
  linkToKeyboardOutlet->setAction([this](CorvanePopupButtonView* popup) {
    if (delegate_) delegate_->linkedKeyboardSelectionChanged(popup);
  });
  clipboardSyncOutlet->setTarget(view_);
  clipboardSyncOutlet->setAction([this](CorvanePopupButtonView*) {
    if (delegate_) delegate_->clipboardSyncSelectionChanged(this);
  });
  ctrlKeyEnabledOutlet->setTarget(view_);
  ctrlKeyEnabledOutlet->setAction([this](CorvanePopupButtonView*) {
    if (delegate_) delegate_->ctrlKeyEnabledSelectionChanged(this);
  });
  hotCornersOutlet->setTarget(view_);
  hotCornersOutlet->setAction([this](CorvanePopupButtonView*) {
    if (delegate_) delegate_->hotCornersSelectionChanged(this);
  });
  // A click toggles the checkbox now; the page reads it on the next turn.
  QObject::connect(showTravexInMenuBarOutlet, &QAbstractButton::clicked, view_,
                   [this] { onNextTurn([this](PViewControllerDelegate& d) { d.showTravexIconOnMenuBarChanged(this); }); });
}

PViewController::~PViewController() {
  if (pointerAnimation_) pointerAnimation_->stop();
  // Must come before close(): the sheet's closing callback holds a weak pointer to self_, finds it
  // expired and so does not call into a controller that is being destroyed.
  self_.reset();
  if (onboarder_) onboarder_->close();
}

// Places everything at fixed coordinates. The caption rows are 28 apart (290, 318, 346, 374, then
// the checkbox at 402), and the right edge of both the arrangement area and the button below is
// 640.
void PViewController::buildNormalView(QWidget* normal, const QBUIDaemonInterface& link) {
  enableEdgeSwitching = new QBUIThumbSwitch(normal);
  enableEdgeSwitching->setObjectName("enableEdgeSwitching");
  enableEdgeSwitching->setGeometry(20, 12, 44, 21);
  toggleSwitchLabel = caption(resources_, normal, "TravexEnable", QRect(74, 10, 300, 24));
  darkConfigurationViewBackgroundOutlet = new RMSkinnedView(normal);
  darkConfigurationViewBackgroundOutlet->setObjectName("darkConfigurationViewBackground");
  darkConfigurationViewBackgroundOutlet->setGeometry(20, 40, 620, 240);
  darkConfigurationViewBackgroundOutlet->setColorOverride(QColor(Qt::black));
  monitorConfigurationView = new QBUIMonitorConfigurationView(link, resources_, darkConfigurationViewBackgroundOutlet);
  monitorConfigurationView->setGeometry(0, 0, 620, 240);
  // Covers the same 620 by 240 area as the editor and is stacked above it.
  // enableDisableTravexSettingsOnUSBAttach() shows one of the two and hides the other.
  cordedView = new QWidget(darkConfigurationViewBackgroundOutlet);
  cordedView->setObjectName("cordedView");
  cordedView->setGeometry(0, 0, 620, 240);
  auto* corded = new QLabel(paneLocalizedString(resources_, "TravexCorded"), cordedView);
  corded->setObjectName("cordedText");
  corded->setWordWrap(true);
  corded->setAlignment(Qt::AlignCenter);
  // Centred in the area: 40 + 540 + 40 is 620 and 65 + 110 + 65 is 240.
  corded->setGeometry(40, 65, 540, 110);
  cordedView->hide();
  switchBtwComputersLabel = caption(resources_, normal, "TravexCtrlKey", QRect(20, 290, 220, 24));
  ctrlKeyEnabledOutlet = popup(resources_, normal, &kCtrlKeyItems, nullptr, QRect(250, 290, 210, 24));
  linkKeyBoardLabel = caption(resources_, normal, "TravexLinkKeyboard", QRect(20, 318, 220, 24));
  // Gets no items here, unlike the other three popups.
  linkToKeyboardOutlet = popup(resources_, normal, nullptr, "linkToKeyboard", QRect(250, 318, 210, 24));
  cplabel = caption(resources_, normal, "TravexClipboard", QRect(20, 346, 220, 24));
  clipboardSyncOutlet = popup(resources_, normal, &kClipboardItems, nullptr, QRect(250, 346, 210, 24));
  screenCornersLabel = caption(resources_, normal, "TravexCorners", QRect(20, 374, 220, 24));
  hotCornersOutlet = popup(resources_, normal, &kHotCornerItems, nullptr, QRect(250, 374, 210, 24));
  showTravexInMenuBarOutlet = new CorvaneCheckboxView(normal);
  showTravexInMenuBarOutlet->setObjectName("showTravexInMenuBar");
  showTravexInMenuBarOutlet->setTitle(paneLocalizedString(resources_, "TravexShowInMenuBar"));
  showTravexInMenuBarOutlet->setGeometry(20, 402, 360, 24);
  learnMoreButton_ = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", normal);
  learnMoreButton_->setObjectName("travexLearnMore");
  learnMoreButton_->setTitle(paneLocalizedString(resources_, "TravexLearnMore"));
  learnMoreButton_->setGeometry(496, 398, 144, 30);
  QObject::connect(learnMoreButton_, &QAbstractButton::clicked, normal, [this] { onLearnMore(); });
}

void PViewController::buildLandingPage(QWidget* landing) {
  travexLandingPageHeading = caption(resources_, landing, "TravexEnable", QRect(20, 16, 620, 32));
  travexLandingPageHeading->setObjectName("travexLandingPageHeading");
  QFont heading = travexLandingPageHeading->font();
  heading.setPixelSize(20);
  travexLandingPageHeading->setFont(heading);
  colourCaption(travexLandingPageHeading, CorvaneAdditions::ostrelCiano());
  travexLandingPageBlurb = caption(resources_, landing, "TravexLandingText", QRect(20, 52, 620, 60));
  travexLandingPageBlurb->setObjectName("travexLandingPageBlurb");
  travexLandingPageBlurb->setWordWrap(true);
  QFont blurb = travexLandingPageBlurb->font();
  blurb.setPixelSize(14);
  travexLandingPageBlurb->setFont(blurb);
  travexLandingPageLeftLaptop = new QLabel(landing);
  travexLandingPageLeftLaptop->setObjectName("travexLandingPageLeftLaptop");
  travexLandingPageLeftLaptop->setPixmap(laptopPicture());
  // Same size as the picture, so nothing is cropped. The pointer's path is computed from the
  // geometry of the two laptops, so moving them moves the path too.
  travexLandingPageLeftLaptop->setGeometry(120, 180, 120, 80);
  travexLandingPageRightLaptop = new QLabel(landing);
  travexLandingPageRightLaptop->setObjectName("travexLandingPageRightLaptop");
  travexLandingPageRightLaptop->setPixmap(laptopPicture());
  travexLandingPageRightLaptop->setGeometry(420, 180, 120, 80);
  // Created after both laptops, so it is stacked above them and passes in front.
  travexLandingPageAnimatedMousePointer = new QLabel(landing);
  travexLandingPageAnimatedMousePointer->setObjectName("travexLandingPageAnimatedMousePointer");
  travexLandingPageAnimatedMousePointer->setPixmap(pointerPicture());
  travexLandingPageAnimatedMousePointer->setGeometry(172, 208, 16, 24);
  enableButton_ = new CorvaneRoundedButtonView("mainButtonStyleSheet", landing);
  enableButton_->setObjectName("travexEnableButton");
  enableButton_->setTitle(paneLocalizedString(resources_, "TravexEnableButton"));
  enableButton_->setGeometry(140, 320, 180, 36);
  howToEnableTravexButton = new CorvaneRoundedButtonView("secondaryButtonStyleSheet", landing);
  howToEnableTravexButton->setObjectName("howToEnableTravexButton");
  howToEnableTravexButton->setTitle(paneLocalizedString(resources_, "TravexLearnMore"));
  howToEnableTravexButton->setGeometry(340, 320, 180, 36);
  QObject::connect(enableButton_, &QAbstractButton::clicked, landing, [this] { onEnableTravex(); });
  QObject::connect(howToEnableTravexButton, &QAbstractButton::clicked, landing, [this] { onLearnMore(); });
}

void PViewController::setKeyboardLinkSupported(bool supported) {
  // Remembered because enableDisableTravexSettingsOnUSBAttach() must not enable the popup again on
  // a device without this support.
  keyboardLinkSupported_ = supported;
  if (linkToKeyboardOutlet) linkToKeyboardOutlet->setEnabled(supported);
}

void PViewController::setTravexButtonEnabled(bool enabled) {
  travexButtonEnabled_ = enabled;
  if (enableButton_) enableButton_->setEnabled(enabled);
}

// An index outside the stack leaves the shown page as it is. Choosing the landing page starts its
// animation afresh.
void PViewController::setTabIndex(int index) {
  if (tabs_ && index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
  if (index == kLandingPageTab) animateMousePointerForTravex();
}

// Sets the visibility of the learn-more and restore-defaults buttons. The identifier counts the
// tabs of the surrounding page, where 2 is Travex, and not the pages of tabs_. It reads
// cableConnected_ as last stored, so askCableAttached() should run first when the cable may have
// changed.
void PViewController::updateButtonsVisibility(std::uint64_t tabIdentifier) {
  paneLog(kTag, 3, "updateButtonsVisibility (tabIndex=%d)", static_cast<int>(tabIdentifier));
  const bool setUp = page_ && page_->dictPreferences.getBool(kDaemonKeyTravexHasBeenSetup);
  // Hidden in one case: the Travex tab is selected and Travex is not set up. Without a page,
  // Travex counts as not set up.
  if (learnMoreButton_) learnMoreButton_->setVisible(tabIdentifier != 2 || setUp);
  if (tabIdentifier != 2) {
    paneLog(kTag, 3, "-- the selected tab IS NOT Travex");
    return;
  }
  if (!page_) return;
  paneLog(kTag, 3, "-- the selected tab IS travex");
  if (CorvaneRoundedButtonView* restore = page_->restoreDefaultsButtonOutlet) {
    // Restoring needs a finished setup and no cable. On other tabs the button is left untouched by
    // the return above.
    restore->setVisible(setUp && !cableConnected_);
    restore->update();
  }
}

// The agent's answer through the page's link, NO without a page or an agent.
bool PViewController::askCableAttached() {
  const DeviceViewController* page = page_;
  // Before page_ is set, the delegate can still name the page that the window shows.
  if (!page && delegate_) page = delegate_->pageShownByWindow();
  const std::shared_ptr<QBDaemonProxy> agent = page ? page->agentLink().daemonProxy() : nullptr;
  cableConnected_ = agent && agent->isUSBCableAttachedForDeviceWithUnitId(page->modelId(), page->unitId());
  return cableConnected_;
}

void PViewController::viewWillAppear() {
  // Acts just when a cable is attached; without one the settings are left as they are.
  if (askCableAttached()) enableTravexSettings(false);
}

void PViewController::viewDidAppear() {
  animateMousePointerForTravex();
  // Relies on the answer that viewWillAppear() has just stored, so the two are called in that
  // order.
  if (!cableConnected_ && cordedView) cordedView->hide();
}

void PViewController::viewDidDisappear() {
  // The button belongs to the surrounding page, so it is handed back enabled when this tab goes
  // away.
  if (page_ && page_->restoreDefaultsButtonOutlet) page_->restoreDefaultsButtonOutlet->setEnabled(true);
}

// Switches the normal page between its usual and its cable state: controls off, captions grey, and
// the explanation in place of the arrangement editor. Calling it twice with the same value gives
// the same result, and widgets that no longer exist are skipped.
void PViewController::enableDisableTravexSettingsOnUSBAttach(bool attached) {
  paneLog(kTag, 3, "Travex controls when USB attach detected as %s", attached ? "TRUE" : "FALSE");
  // The casts give the list one element type, which the braces need to be iterated.
  for (QWidget* control : {static_cast<QWidget*>(enableEdgeSwitching.data()),
                           static_cast<QWidget*>(ctrlKeyEnabledOutlet.data()),
                           static_cast<QWidget*>(hotCornersOutlet.data()),
                           static_cast<QWidget*>(clipboardSyncOutlet.data()),
                           static_cast<QWidget*>(showTravexInMenuBarOutlet.data())})
    if (control) {
      control->setEnabled(!attached);
      control->update();
    }
  // Left out of the list above because this popup must stay disabled when linking is unsupported,
  // even after the cable is removed.
  if (keyboardLinkSupported_ && linkToKeyboardOutlet) linkToKeyboardOutlet->setEnabled(!attached);
  const QColor caption = attached ? CorvaneAdditions::ostrelGray() : QColor(Qt::white);
  for (QLabel* label : {toggleSwitchLabel.data(), switchBtwComputersLabel.data(), screenCornersLabel.data(),
                        cplabel.data(), linkKeyBoardLabel.data()})
    colourCaption(label, caption);
  if (monitorConfigurationView) monitorConfigurationView->setVisible(!attached);
  if (cordedView) cordedView->setVisible(attached);
  if (darkConfigurationViewBackgroundOutlet) {
    darkConfigurationViewBackgroundOutlet->setColorOverride(attached ? kArrangementBackgroundCorded : QColor(Qt::black));
    darkConfigurationViewBackgroundOutlet->update();
  }
}

void PViewController::dataFromDaemonViaVC(const plist::Dictionary& notification) {
  const std::int64_t type = notification.getInteger("notificationType");
  // Other notification types are ignored. These two serve just as a trigger: the cable state is
  // asked of the agent again, not taken from the message.
  if (type != 1 && type != 2) return;
  // First, because both the button update and the settings below depend on the stored answer.
  askCableAttached();
  if (page_) updateButtonsVisibility(static_cast<std::uint64_t>(page_->currentTabIndex));
  enableTravexSettings(!cableConnected_);
}

void PViewController::openOnboardingFeature(std::int32_t feature) {
  // Without a page the sheet is requested with model 0 and extended model 0.
  const std::uint32_t model = page_ ? page_->modelId() : 0;
  const std::uint32_t extended = page_ ? page_->extendedModelId() : 0;
  QWidget* window = view_ ? view_->window() : nullptr;
  paneLog(kTag, 3, "-- opening onboarding feature %d for 0x%x", feature, model);
  PageShell* shell = page_ ? page_->shell() : nullptr;
  // The tab's own opener wins if one is set, otherwise the shell's is used; with neither, the
  // pointer is null and the failure is logged.
  const OnboardingOpener* open = openOnboarding_ ? &openOnboarding_ : shell ? &shell->featureTourOpener() : nullptr;
  // The sheet may close after this controller is gone, so its callback gets a weak pointer and
  // does nothing once that has expired.
  std::weak_ptr<PViewController*> self = self_;
  auto willClose = [self](bool completed) {
    if (auto tab = self.lock()) (*tab)->simpleSheetWillClose(completed);
  };
  // The second test catches an opener that is present but empty, since calling an empty
  // std::function throws. onboarder_ is replaced just when a sheet was really opened.
  if (std::shared_ptr<OnboardingSheet> sheet = open && *open ? (*open)(feature, model, extended, window, willClose) : nullptr) {
    onboarder_ = std::move(sheet);
    return;
  }
  paneLog(kTag, 0, "-- no onboarding presentation of feature %d", feature);
}

void PViewController::onEnableTravex() {
  paneLog(kTag, 3, "Clicked on 'Enable Travex'");
  // Asked afresh at the click, as the cable may have been plugged in since the tab appeared. With
  // a cable the user gets an explanation and discovery is not started.
  if (askCableAttached()) {
    openOnboardingFeature(kOnboardingFeatureNotOnCable);
    return;
  }
  if (!delegate_ || !enableButton_) return;
  // On the next turn: the button has finished its own update when the page reads it.
  onNextTurn([this](PViewControllerDelegate& d) { d.startDiscoveryProcess(enableButton_); });
}

void PViewController::onLearnMore() { openOnboardingFeature(kOnboardingFeatureTravex); }

// Moves the emphasis between the two landing buttons. After a completed presentation the enable
// button gets the main style; after an early close the learn-more button does.
void PViewController::simpleSheetWillClose(bool presentationCompleted) {
  if (!enableButton_ || !howToEnableTravexButton) return;
  enableButton_->setStyleSheetKey(presentationCompleted ? "mainButtonStyleSheet" : "secondaryButtonStyleSheet");
  howToEnableTravexButton->setStyleSheetKey(presentationCompleted ? "secondaryButtonStyleSheet" : "mainButtonStyleSheet");
}

bool PViewController::pointerAnimationRunning() const {
  return pointerAnimation_ && pointerAnimation_->state() == QAbstractAnimation::Running;
}

// Restarts the pointer's run between the laptops from the left one, so repeated calls do not stack
// animations.
void PViewController::animateMousePointerForTravex() {
  QLabel* pointer = travexLandingPageAnimatedMousePointer;
  if (!pointer || !travexLandingPageLeftLaptop || !travexLandingPageRightLaptop) return;
  if (pointerAnimation_) pointerAnimation_->stop();
  const QRect left = travexLandingPageLeftLaptop->geometry(), right = travexLandingPageRightLaptop->geometry();
  // Half the pointer's width is taken off so that it sits centred on the laptop. For the left
  // laptop at x 120, 120 wide, QRect's centre is 179, and a pointer 16 wide starts at 171.
  const QPointF start(left.center().x() - pointer->width() / 2.0, left.center().y());
  const QPointF end(right.center().x() - pointer->width() / 2.0, right.center().y());
  pointer->move(start.toPoint());
  const std::vector<QPointF> points = pointerPath(start, end, 0.375);
  auto* animation = new QVariantAnimation(pointer);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  // There and back, each way in 3 s with its own ease in and out.
  animation->setDuration(2 * kPointerLegMs);
  animation->setLoopCount(999999);
  QObject::connect(animation, &QVariantAnimation::valueChanged, pointer, [pointer, points](const QVariant& value) {
    const double t = value.toDouble();
    // The animation's own progress is linear, so each leg can be eased by itself. Both t = 0.25
    // and t = 0.75 give 0.5, halfway along the path, once going and once coming back.
    const double leg = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t < 0.5 ? 2 * t : 2 - 2 * t);
    // With 101 points a progress of 0.5 picks index 50. The list is not empty, because
    // pointerPath() falls back to the two ends, so size() - 1 cannot wrap around.
    const std::size_t i = static_cast<std::size_t>(std::lround(leg * static_cast<double>(points.size() - 1)));
    pointer->move(points[std::min(i, points.size() - 1)].toPoint());
  });
  pointerAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

PView::PView(const QBUIDaemonInterface& link, const PaneResources& resources, QWidget* parent)
    : QWidget(parent), link_(link), resources_(resources) {
  setObjectName("PView");
}

PView::~PView() = default;

void PView::awakeFromPlacement() {
  if (awoken_) return;
  // Set before the work, so that an event arriving during construction does not build a second
  // controller.
  awoken_ = true;
  // A view that already has children keeps them and gets no controller, which is why the other
  // methods test controller_.
  if (!findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) return;
  controller_ = std::make_unique<PViewController>(this, link_, resources_);
  setGeometry(x(), y(), width(), kContentHeight);
}

// Builds the content on demand, so it can be called before the view is first shown. The result is
// null if the view already had children of its own.
PViewController* PView::myViewController() {
  awakeFromPlacement();
  return controller_.get();
}

bool PView::event(QEvent* event) {
  // Qt polishes a widget before it is first shown, so the controller exists by the time
  // showEvent() needs it.
  if (event->type() == QEvent::Polish) awakeFromPlacement();
  return QWidget::event(event);
}

void PView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!controller_) return;
  // The first call asks for the cable state and the second reads it, so they must not be swapped.
  controller_->viewWillAppear();
  controller_->viewDidAppear();
}

void PView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (controller_) controller_->viewDidDisappear();
}

}  // namespace prefpane
