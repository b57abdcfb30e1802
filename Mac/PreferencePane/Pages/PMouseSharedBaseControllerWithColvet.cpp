/*
 * Lets a mouse page switch between two settings groups, default and Fn, with a pair of buttons,
 * and shows the arrow and info controls that belong to the Fn look. A click changes the look
 * through highlightDefaultOrFnButton() and the group through setConfiguredGroupTo(), which
 * refreshes the page. Tab changes fade the button cluster in or out, and the first Fn click is
 * remembered in the agent's global settings.
 */
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/ColvetPairs.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageSettingsKeys.h"
#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane {

void PMouseSharedBaseControllerWithColvet::awakeFromNib() {
  PMouseSharedBaseController::awakeFromNib();
  for (CorvaneImageHotspotView* arrow :
       {rightArrowButtonOutlet.data(), leftArrowButtonOutlet.data(), downArrowButtonOutlet.data(), upArrowButtonOutlet.data()})
    if (arrow) arrow->setDelegate(hotspotDelegate());
  // With lifeAnchor() as context, Qt drops these connections when that object is destroyed, so the
  // lambdas cannot run on `this` afterwards.
  if (defaultGroupButtonOutlet)
    QObject::connect(defaultGroupButtonOutlet, &QAbstractButton::clicked, lifeAnchor(), [this] { defaultGroupButtonClicked(); });
  if (fnGroupButtonOutlet)
    QObject::connect(fnGroupButtonOutlet, &QAbstractButton::clicked, lifeAnchor(), [this] { fnGroupButtonClicked(); });
  if (infoButtonOutlet)
    QObject::connect(infoButtonOutlet, &QAbstractButton::clicked, lifeAnchor(), [this] { colvetInfoButtonClicked(); });
  // selectDefaultGroup() touches the highlight only when the Fn group was being configured, so the
  // starting look has to be set here.
  highlightDefaultOrFnButton(true);
  selectDefaultGroup();
}

// Changes appearance only. settingsGroupBeingConfigured stays as it is, so code that switches
// groups must also call setConfiguredGroupTo().
void PMouseSharedBaseControllerWithColvet::highlightDefaultOrFnButton(bool highlightDefault) {
  if (defaultGroupButtonOutlet)
    defaultGroupButtonOutlet->setStyleSheetKey(highlightDefault ? kHighlightedStyleSheet : kOtherStyleSheet);
  if (fnGroupButtonOutlet) fnGroupButtonOutlet->setStyleSheetKey(highlightDefault ? kOtherStyleSheet : kHighlightedStyleSheet);
  if (defaultFnButtons) defaultFnButtons->setUseSkin(false);
  if (defaultGroupButtonOutlet) defaultGroupButtonOutlet->update();
  if (fnGroupButtonOutlet) fnGroupButtonOutlet->update();
  // Without a left arrow the info button's visibility is left alone too, not just that of the
  // other arrows.
  if (!leftArrowButtonOutlet) return;
  for (QWidget* fnControl : {static_cast<QWidget*>(leftArrowButtonOutlet.data()), static_cast<QWidget*>(rightArrowButtonOutlet.data()),
                             static_cast<QWidget*>(upArrowButtonOutlet.data()), static_cast<QWidget*>(downArrowButtonOutlet.data()),
                             static_cast<QWidget*>(infoButtonOutlet.data())})
    if (fnControl) fnControl->setHidden(highlightDefault);
}

void PMouseSharedBaseControllerWithColvet::selectDefaultGroup() {
  // Hidden first, then shown again as soon as the shell finds one of the listed keyboards; without
  // a shell or a match the buttons stay hidden.
  if (defaultFnButtons) defaultFnButtons->hide();
  if (PageShell* pane = shell())
    for (std::uint32_t keyboard : colvet_enabled_keyboards)
      if (pane->findDeviceByPid(keyboard)) {
        if (defaultFnButtons) defaultFnButtons->show();
        break;
      }
  if (settingsGroupBeingConfigured == kDaemonKeySettingsGroupFn) {
    paneLog("Untagged", 3, "Fn settings currently displayed. Going back to Default.");
    highlightDefaultOrFnButton(true);
    setConfiguredGroupTo(true);
  }
}

void PMouseSharedBaseControllerWithColvet::setConfiguredGroupTo(bool defaultGroup) {
  // Stored before the refresh, so that refreshSettings() runs with the new group already in place.
  settingsGroupBeingConfigured = defaultGroup ? kDaemonKeySettingsGroupDefault : kDaemonKeySettingsGroupFn;
  refreshSettings();
}

void PMouseSharedBaseControllerWithColvet::defaultGroupButtonClicked() {
  // A click while the default group is already configured does nothing, which spares a refresh.
  if (settingsGroupBeingConfigured != kDaemonKeySettingsGroupFn) return;
  highlightDefaultOrFnButton(true);
  setConfiguredGroupTo(true);
}

void PMouseSharedBaseControllerWithColvet::fnGroupButtonClicked() {
  if (defaultFnButtons) defaultFnButtons->show();
  if (settingsGroupBeingConfigured == kDaemonKeySettingsGroupDefault) {
    highlightDefaultOrFnButton(false);
    setConfiguredGroupTo(false);
  }
  // Must run before the key is written below, or the onboarding would never open on the first
  // click.
  if (firstTimeUserClickedOnFn()) colvetInfoButtonClicked();
  auto agent = proxy();
  if (!agent) return;
  // One key: the agent merges global settings.
  const plist::Dictionary global = agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey);
  if (global.contains(kDaemonGlobalKeyColvetFirstTimeClickedOnFn)) return;
  plist::Dictionary clicked;
  // Only the key's presence is tested, so the stored false still marks the click as having
  // happened.
  clicked.set(kDaemonGlobalKeyColvetFirstTimeClickedOnFn, plist::Value(false));
  agent->setDeviceSettingsUnitIdSettings(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey, clicked);
}

bool PMouseSharedBaseControllerWithColvet::firstTimeUserClickedOnFn() {
  auto agent = proxy();
  // Without an agent this answers true, so the onboarding opens on each Fn click and nothing is
  // recorded.
  return !agent || !agent->getDeviceSettingsUnitId(kDaemonGlobalSettingsKey, kDaemonGlobalSettingsKey)
                        .contains(kDaemonGlobalKeyColvetFirstTimeClickedOnFn);
}

void PMouseSharedBaseControllerWithColvet::colvetInfoButtonClicked() {
  if (PageShell* pane = shell()) pane->openColvetOnboarding();
}

void PMouseSharedBaseControllerWithColvet::tabTransitionWillBegin(std::int64_t index) {
  PMouseSharedBaseController::tabTransitionWillBegin(index);
  // Going from tab 2 to 0 fades the cluster in, and from 0 to 2 fades it out; an index equal to
  // currentTabIndex leaves it alone.
  if (index != currentTabIndex) fadeInOutColvetButtons(index == 0);
}

void PMouseSharedBaseControllerWithColvet::fadeInOutColvetButtons(bool fadeIn) {
  if (fadeIn) {
    if (infoButtonOutlet) infoButtonOutlet->hide();
    // Runs after the info button is hidden, because the Fn look, used when didComeFromKeyboard is
    // set, can show it again.
    highlightDefaultOrFnButton(!didComeFromKeyboard);
  }
  if (!colvetButtonCluster) return;
  QPropertyAnimation* fade = fadeIn ? PageFades::fadeInAnimation(colvetButtonCluster, kClusterFadeSeconds)
                                    : PageFades::fadeOutAnimation(colvetButtonCluster, kClusterFadeSeconds);
  // The animation deletes itself when it stops, so no pointer to it is kept.
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  colvetButtonCluster->setHidden(!fadeIn);
}

void PMouseSharedBaseControllerWithColvet::setBackgroundUIElementsEnabled(bool enabled) {
  bool cableAttached = false;
  PageShell* pane = shell();
  DeviceViewController* current = pane ? pane->currentViewController() : nullptr;
  // The cable is looked up for the device of the page the shell currently shows. Without an agent
  // or a current page it counts as unattached, and the base call goes ahead.
  if (auto agent = proxy(); agent && current)
    cableAttached = agent->isUSBCableAttachedForDeviceWithUnitId(current->modelId(), current->unitId());
  // An attached cable skips the base for enabling as well as disabling, while the three buttons
  // below still follow `enabled`.
  if (!cableAttached) PMouseSharedBaseController::setBackgroundUIElementsEnabled(enabled);
  if (infoButtonOutlet && defaultGroupButtonOutlet && fnGroupButtonOutlet) {
    infoButtonOutlet->setEnabled(enabled);
    defaultGroupButtonOutlet->setEnabled(enabled);
    fnGroupButtonOutlet->setEnabled(enabled);
  }
}

}  // namespace prefpane
