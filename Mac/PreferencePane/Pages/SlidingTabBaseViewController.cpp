/*
 * Changes a page's tab as a chain of animations, each started when the one before has finished:
 * the old tab fades out, the side picture slides to its new place, the tab is switched and the new
 * one fades in. The sliding delegate is told of the stages, and the button row stays disabled from
 * the click until the switch. The rest works on the same page state: it closes assignment popups,
 * words the buttons' assignments from dictPreferences, and answers agent notices about the device.
 * Callbacks that may come late check an anchor object first, because the page may be gone by then.
 */
#include "Mac/PreferencePane/Pages/SlidingTabBaseViewController.h"

#include <stdexcept>

#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QVariantAnimation>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "SlidingTabBaseViewController";
constexpr const char* kTaskNameTable = "Localizable";

// Products whose tasks are named as a trackball's.
constexpr std::uint32_t kTrackballNamedProducts[] = {0x6B01D, 0x6B027, 0x2B02F};
// The device type whose task names are used unless the model is one of the products above.
constexpr std::uint32_t kMouseDeviceType = 3;

// Decides what setBackgroundUIElementsEnabled may switch. A label, a picture or a plain container
// is not a control here, so it keeps its state.
bool isControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

}  // namespace

SlidingTabBaseViewController::~SlidingTabBaseViewController() = default;

// Without a window the name key comes from the default mappings of the device type. A task without
// a key gives an empty text; a key that neither table translates is returned as it is, so the user
// sees the key rather than nothing.
std::string SlidingTabBaseViewController::localizedTaskName(const PaneResources& resources, const PageShell* window,
                                                            const corv::ui::UIStrings& texts, std::int64_t task,
                                                            std::uint32_t deviceType) {
  const std::optional<std::string> key =
      window ? window->localizedTaskNameKeyForTaskIdForDeviceType(static_cast<std::int32_t>(task), deviceType)
             : TaskIdMappings::defaultsForDeviceType(deviceType).nameForTaskId(task);
  if (!key) return {};
  // The window's own texts first (they name every task), then the controls' table.
  if (std::string own = resources.XlocalizedStringForKey(*key); own != *key) return own;
  const auto text = texts.XlocalizedStringForKey(QString::fromStdString(*key), kTaskNameTable);
  return text ? text->toStdString() : *key;
}

QWidget* SlidingTabBaseViewController::loadView() {
  QWidget* view = loadNib();
  // Must follow the nib's loading: it reads buttonRowViewOutlet and wires nothing while that is
  // null.
  awakeFromNib();
  return view;
}

void SlidingTabBaseViewController::awakeFromNib() {
  if (!buttonRowViewOutlet) return;
  // The action holds a bare `this`, and the page is no QObject that could be watched itself. The
  // pointer to anchor_ becomes null when the page is destroyed, so a later click does nothing.
  QPointer<QObject> page = &anchor_;
  buttonRowViewOutlet->setTarget(&anchor_);
  buttonRowViewOutlet->setAction([this, page](CorvaneHighlightedButton* tab) {
    if (page) buttonRowClicked(tab);
  });
}

// Takes over the animation: it deletes itself once stopped, so callers must not keep the pointer.
// The connection is made before the start, so that even an animation that ends at once is followed
// by `then`. With the page gone, `then` is dropped.
void SlidingTabBaseViewController::runThen(QAbstractAnimation* animation, std::function<void()> then) {
  QPointer<QObject> page = &anchor_;
  QObject::connect(animation, &QAbstractAnimation::finished, &anchor_, [page, then = std::move(then)] {
    if (page && then) then();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// `slot` is held by reference until the fade ends, so it must live as long as the page, as a
// member does. `closed` is not called when there is no view to fade or when the slot's popup
// changed meanwhile.
void SlidingTabBaseViewController::closePopupWithFade(std::unique_ptr<AssignmentPopupViewControllerProtocol>& slot,
                                                      std::function<void()> closed) {
  AssignmentPopupViewControllerProtocol* closing = slot.get();
  CorvaneRectangularPopupView* view = closing ? closing->view() : nullptr;
  if (!view) return;
  // Starts from the present opacity, so a popup caught halfway through its fade-in does not flash
  // to full first.
  runThen(PageFades::fadeAnimation(view, PageFades::opacity(view), 0.0, kPopupCloseSeconds),
          [this, &slot, closing, closed = std::move(closed)] {
            // The slot was emptied or filled anew during the fade. `closing` may dangle by now and
            // is only compared. A new popup still needs the background disabled; an empty slot
            // does not.
            if (slot.get() != closing) {
              if (!slot) setBackgroundUIElementsEnabled(true);
              return;
            }
            // The slot is emptied first, so whatever looks at it during the release finds no
            // popup. The background is enabled before `closed` runs; the other way round, a popup
            // opened by `closed` would have its disabled background switched on again.
            std::unique_ptr<AssignmentPopupViewControllerProtocol> popup = std::move(slot);
            releasePopup(*popup);
            setBackgroundUIElementsEnabled(true);
            if (closed) closed();
          });
}

// The view is deleted last, since the options controller is removed from the popup while the view
// still exists. The popup object itself stays with the caller.
void SlidingTabBaseViewController::releasePopup(AssignmentPopupViewControllerProtocol& popup) {
  popup.deInit();
  CorvaneRectangularPopupView* view = popup.view();
  if (view) view->hide();
  popup.removeOptionsControllerAdjustMatrix(false, false);
  delete view;
}

double SlidingTabBaseViewController::stepSeconds(double seconds) const {
  // Near-instant is 0.01 s, or 10 ms, and not zero steps: the change still passes through the same
  // animations and finish handlers.
  return disableAnimations_ ? kNearInstantSeconds : seconds;
}

// Goes to the tab without fades, slide or delegate calls, though switchToTabAtIndex still records
// the tab event.
void SlidingTabBaseViewController::prepareInitialTabAtIndex(std::int64_t index) {
  refreshSettings();
  switchToTabAtIndex(index);
  setImageInitialPosition();
}

void SlidingTabBaseViewController::buttonRowClicked(QWidget* sender) {
  if (!buttonRowViewOutlet) return;
  const std::int64_t index = buttonRowViewOutlet->buttonIndexFromButton(sender);
  if (index < 0) {
    paneLog(kTag, 0, "-- the clicked button is not a tab of the row: ignored");
    return;
  }
  if (slidingDelegate_) slidingDelegate_->tabTransitionWillBegin(index);
  // Locks the row so that a second click cannot start another chain over this one;
  // switchToTabAtIndex unlocks it. With neither a tab view nor a visible picture to animate, the
  // whole change has run by the time the next call returns.
  buttonRowViewOutlet->setEnabled(false);
  transitionFromTabToIndex(index);
  currentTabIndex = static_cast<std::int32_t>(index);
  travexTabOpenStateChanged(travexTabIsOpen());
  hoplineTabOpenStateChanged(hoplineTabIsOpen());
}

void SlidingTabBaseViewController::clickOnButtonRow(std::int64_t index) {
  if (buttonRowViewOutlet) buttonRowViewOutlet->selectButtonWithIndex(static_cast<int>(index));
}

// The first link of the chain. Without a tab view there is nothing to fade, and the next link is
// called directly.
void SlidingTabBaseViewController::transitionFromTabToIndex(std::int64_t index) {
  auto next = [this, index] {
    if (slidingDelegate_) slidingDelegate_->currentTabViewDidFadeOutGoingToIndex(index);
    slideDeviceImageBeforeSwitchingToTabAtIndex(index);
  };
  if (!tabViewOutlet) {
    next();
    return;
  }
  runThen(PageFades::fadeOutAnimation(tabViewOutlet, stepSeconds(kTabFadeSeconds)), next);
}

void SlidingTabBaseViewController::slideDeviceImageBeforeSwitchingToTabAtIndex(std::int64_t index) {
  paneLog(kTag, 3, "slideDeviceImageBeforeSwitchingToTabAtIndex");
  const double leading = imageLeadingSpaceForTabIndex(index);
  // The delegate hears of the slide's end before the tab is switched. tabTransitionWillEnd comes
  // when the fade-in has been started, not when it is over; nextTabViewDidFadeIn tells of that.
  auto finish = [this, index] {
    paneLog(kTag, 3, "-- completion block executed");
    if (slidingDelegate_) slidingDelegate_->interstitialSlideAnimationDidComplete();
    transitionToTabAtIndex(index);
    if (slidingDelegate_) slidingDelegate_->tabTransitionWillEnd(index);
  };
  // Without a side picture there is nothing to slide: the change goes on to the fade-in.
  if (!sideDeviceImage) {
    paneLog(kTag, 4, "-- the page has no side picture");
    finish();
    return;
  }
  // A picture that made way for a tab's content is not drawn: it takes its place at once.
  if (sideDeviceImage->isHidden()) {
    paneLog(kTag, 4, "-- the side picture is hidden: placed without a slide");
    // Widgets sit on whole pixels, so a leading space of 120.6 places the picture at 121.
    sideDeviceImage->move(static_cast<int>(std::lround(leading)), sideDeviceImage->y());
    finish();
    return;
  }
  paneLog(kTag, 3, "==> this is a device leading space image constraint");
  QPointer<QWidget> picture = sideDeviceImage;
  auto* slide = new QVariantAnimation(picture);
  // Slides from where the picture stands now, not from the old tab's nominal place, so it never
  // jumps at the start.
  slide->setStartValue(static_cast<double>(picture->x()));
  slide->setEndValue(leading);
  slide->setEasingCurve(QEasingCurve::InOutQuad);
  slide->setDuration(PageFades::milliseconds(stepSeconds(kPictureSlideSeconds)));
  // Only x is animated; y is read afresh at each step, so a vertical move made meanwhile is kept.
  QObject::connect(slide, &QVariantAnimation::valueChanged, picture, [picture](const QVariant& x) {
    if (picture) picture->move(static_cast<int>(std::lround(x.toDouble())), picture->y());
  });
  runThen(slide, finish);
}

void SlidingTabBaseViewController::transitionToTabAtIndex(std::int64_t index) {
  switchToTabAtIndex(index);
  // Read before the flag is cleared on the next line. In the other order, the last step of a
  // near-instant change would take the full fade time.
  const double seconds = stepSeconds(kTabFadeSeconds);
  disableAnimations_ = false;
  auto faded = [this] {
    if (slidingDelegate_) slidingDelegate_->nextTabViewDidFadeIn();
  };
  if (!tabViewOutlet) {
    faded();
    return;
  }
  PageFades::setOpacity(tabViewOutlet, 0.0);
  runThen(PageFades::fadeInAnimation(tabViewOutlet, seconds), faded);
}

void SlidingTabBaseViewController::switchToTabAtIndex(std::int64_t index) {
  if (tabViewOutlet) {
    if (index >= 0 && index < tabViewOutlet->count()) tabViewOutlet->setCurrentIndex(static_cast<int>(index));
    else paneLog(kTag, 0, "-- the tab view has no tab %lld", static_cast<long long>(index));
  }
  // Done for an index out of range too, or the row locked by buttonRowClicked would stay locked.
  if (buttonRowViewOutlet) buttonRowViewOutlet->setEnabled(true);
  // The event takes an unsigned index: -1 would be recorded as 18446744073709551615.
  if (index >= 0)
    WindowAnalytics::record(editorServices().analytics,
                            "tab_changed " + std::to_string(index), [&](corv::QBAnalytics& analytics) {
      analytics.tabChangedForProductExtended(static_cast<std::uint64_t>(index), modelId(), extendedModelId());
    });
}

void SlidingTabBaseViewController::setImageInitialPosition() {
  if (sideDeviceImage)
    sideDeviceImage->move(static_cast<int>(std::lround(imageLeadingSpaceForTabIndex(0))), sideDeviceImage->y());
}

// Works on the page's direct children only, so controls nested in a container are not touched. The
// application-specific settings button is left as it is. No earlier state is remembered: enabling
// switches on each control it reaches.
void SlidingTabBaseViewController::setBackgroundUIElementsEnabled(bool enabled) {
  if (buttonRowViewOutlet) buttonRowViewOutlet->setEnabled(enabled);
  if (QWidget* page = view()) {
    const QWidget* keep = appSpecificSettingsButton();
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != keep && isControl(child)) child->setEnabled(enabled);
  }
  uiIsDisabled_ = !enabled;
}

// The result points into dictPreferences, so use it before that dictionary is changed or replaced.
const plist::Dictionary* SlidingTabBaseViewController::controlEntry(std::int64_t controlId) const {
  return agentvalues::dict(agentvalues::dict(&dictPreferences, kDaemonKeyControlIDPreferences),
                           agentvalues::controlKey(controlId));
}

plist::Dictionary* SlidingTabBaseViewController::mutableControlEntry(std::int64_t controlId) {
  return agentvalues::dict(agentvalues::dict(&dictPreferences, kDaemonKeyControlIDPreferences),
                           agentvalues::controlKey(controlId));
}

// Builds the text shown for a button's current task; a control without an assignment counts as
// task 0. An options editor with a standard description words it, otherwise the task's name is
// used. The view must be loaded, because viewTexts throws before that. A custom description is
// appended: "Open" with "Notes" gives "Open : Notes".
std::string SlidingTabBaseViewController::getControlIDAssignment(std::int32_t controlId) const {
  const plist::Dictionary* entry = controlEntry(controlId);
  const std::int64_t task = agentvalues::integer(entry, kDaemonKeyCurrentAssignment).value_or(0);
  std::uint32_t deviceType = kMouseDeviceType;
  for (std::uint32_t pid : kTrackballNamedProducts)
    if (modelId() == pid) deviceType = kTrackballDeviceType;

  std::string text;
  const AssignmentOptionsEditorClass* editor = editorServices().optionEditors.findClassFromTid(task);
  if (editor && editor->standardDescriptionTextForAssignmentData) {
    const plist::Dictionary* data = agentvalues::dict(entry, kDaemonKeyAssignmentData);
    // Null when nothing was stored for this task, and passed on as null: the editor's function has
    // to cope with that.
    const plist::Value* taskData = data ? data->get(agentvalues::controlKey(task)) : nullptr;
    text = editor->standardDescriptionTextForAssignmentData(taskData, editorServices().resources).value_or("");
  } else {
    text = localizedTaskName(resources(), shell(), viewTexts(), task, deviceType);
  }
  if (const auto custom = customControlIDTaskDescription(controlId); custom && !custom->empty())
    text += " : " + *custom;
  return text;
}

// The texts are found through the loaded view. The exception marks a wrong order of calls in the
// program, not a condition to recover from.
const corv::ui::UIStrings& SlidingTabBaseViewController::viewTexts() const {
  if (!loadedView()) throw std::logic_error("a page's texts are read before its view is loaded");
  return corv::ui::UIStrings::of(*loadedView());
}

std::optional<std::string> SlidingTabBaseViewController::customControlIDTaskDescription(std::int32_t controlId) const {
  const plist::Dictionary* entry = controlEntry(controlId);
  const std::int64_t task = agentvalues::integer(entry, kDaemonKeyCurrentAssignment).value_or(0);
  const AssignmentOptionsEditorClass* editor = editorServices().optionEditors.findClassFromTid(task);
  // No value here and an empty description have the same effect in getControlIDAssignment: nothing
  // is appended.
  if (!editor || !editor->customDescriptionTextForAssignmentData) return std::nullopt;
  const plist::Dictionary* data = agentvalues::dict(entry, kDaemonKeyAssignmentData);
  return editor->customDescriptionTextForAssignmentData(data ? data->get(agentvalues::controlKey(task)) : nullptr,
                                                       viewTexts(), editorServices().resources);
}

void SlidingTabBaseViewController::viewWillSlideOnScreenFromController(DeviceViewController* previous) {
  // Back on its first tab, with near-instant steps.
  if (tabViewOutlet && tabViewOutlet->currentIndex() != 0) {
    // Set before the click, since each step reads it when it starts; transitionToTabAtIndex clears
    // it, so the user's next tab change is animated normally.
    disableAnimations_ = true;
    clickOnButtonRow(0);
  }
  DeviceViewController::viewWillSlideOnScreenFromController(previous);
  // An ordinary page change: the previous page is still in the window.
  if (previous && previous->loadedView() && previous->loadedView()->parentWidget()) return;
  // Reached when there is no previous page, or its view is not loaded or no longer has a parent.
  showVelmoraSupportNoticeIfHandled(false);
}

// Does nothing unless the window knows a device of this model that is marked velmoraSupport.
// `deviceWasRemoved` matters only once the notice is closed, when it may lead to the device
// selector.
void SlidingTabBaseViewController::showVelmoraSupportNoticeIfHandled(bool deviceWasRemoved) {
  PageShell* pane = shell();
  if (!pane) return;
  const auto device = pane->findDeviceByPid(modelId());
  if (!device || !device->velmoraSupport) return;
  // The notice can outlast the page, so its completion checks this before it touches `this`.
  QPointer<QObject> page = lifeAnchor();
  pane->showVelmoraSupportNotificationForControllerDeviceNameWithCompletion(
      this, device->name,
      [this, page, deviceWasRemoved](QWidget*, std::int64_t returnCode, std::optional<bool> context) {
        paneLog(kTag, 3, "%s completion block is executed, return code %ld", "showVelmoraSupportNotification",
                static_cast<long>(returnCode));
        if (!page) return;
        PageShell* pane = shell();
        if (!pane) return;
        // A missing context counts as no.
        const bool yes = context.value_or(false);
        if (returnCode == ModalSheetViewController::kReturnCancelled) {
          // Unless it made way for another successor notice: the add-device page.
          if (!yes)
            performOnMainQueue([this] {
              // The shell is asked for again when the work runs, as the page may have left its
              // window since.
              if (PageShell* p = shell()) p->addDeviceAction();
            });
        } else if (returnCode == ModalSheetViewController::kReturnClosed) {
          // The selector is shown only if there is something to choose from: with two devices
          // listed it opens, with one the page stays.
          if (deviceWasRemoved && pane->devices().size() >= 2) pane->changeViewController(kDeviceSelectorViewPid);
          const DeviceSupportLinks links = pane->deviceSupportLinks();
          if (links.launchOrActivateVelmora) links.launchOrActivateVelmora();
          // Last, so that the launch above has been asked for before the host application quits.
          if (yes) pane->terminateHostApplication();
        }
      });
}

void SlidingTabBaseViewController::dataFromDaemonViaVC(const plist::Dictionary& userInfo) {
  DeviceViewController::dataFromDaemonViaVC(userInfo);
  PageShell* pane = shell();
  if (!pane) return;
  const std::optional<std::int64_t> type = agentvalues::integer(userInfo.get("notificationType"));
  // Type 2 is handled as the device's removal, and only by the page now shown, so that pages in
  // the background do not raise the notice as well.
  if (type == 2) {
    if (pane->currentViewController() == this) showVelmoraSupportNoticeIfHandled(true);
  } else if (type == 1) {
    const plist::Value* velmora = userInfo.get("velmoraSupport");
    // Only an explicit false goes on to take the notice down; a missing or unreadable value counts
    // as still supported.
    if (!velmora || velmora->readBool().value_or(true)) return;
    performOnMainQueue([this] {
      PageShell* p = shell();
      VelmoraSupportModalNotificationViewController* notice = p ? p->velmoraSupportNotificationController() : nullptr;
      if (!notice) return;
      notice->stopSheet();
      viewDidSlideOnScreen();
    });
  }
}

// True for a settings change (type 7) of exactly this device. A notice that lacks the product or
// unit number does not match, because an empty optional differs from any number.
bool SlidingTabBaseViewController::isSettingsChangeToReread(const plist::Dictionary& userInfo) const {
  if (agentvalues::integer(userInfo.get("notificationType")) != 7) return false;
  if (agentvalues::integer(userInfo.get("productId")) != modelId()) return false;
  if (agentvalues::integer(userInfo.get("unitId")) != unitId()) return false;
  const plist::Dictionary* data = agentvalues::dict(&userInfo, "data");
  if (!data) return true;
  // One key besides the two discovery keys is enough: travexDiscovery alone gives false,
  // travexDiscovery with trackingSpeed gives true. Missing or empty data does not say what changed
  // and gives true.
  for (const std::string& key : data->keys())
    if (key != kDaemonKeyTravexDiscovery && key != kDaemonKeyTravexDiscoveredHostsCount) return true;
  return data->empty();
}

}  // namespace prefpane
