/*
 * Maps the three-item popups to pairs of on/off settings and back. Reading goes through
 * choiceIndex, which folds two keys into an index; writing goes through the state getters, which
 * unfold the index into two values. Each override handles only the global settings context and
 * leaves the rest to its base class. The 0xB00C page stacks a second popup on the same scheme,
 * reports choices to analytics and passes its global settings to a touch video page on screen.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsScrollingViewController.h"

#include "Mac/PreferencePane/KeyboardPages/TouchVideoPage.h"

namespace prefpane {

namespace {

// The popups' items: on with the second setting, on without it, off.
constexpr std::array<const char*, 3> kScrollingItems = {"Scrolling with inertia", "Scrolling without inertia",
                                                        "No scrolling"};
// The order must match choiceIndex and the getters that test for index 0 and for indexes below 2.
constexpr std::array<const char*, 3> kDragItems = {"One-finger drag with drag lock", "One-finger drag",
                                                   "No one-finger drag"};

// 2 when the first key reads 0, else 0 when the second reads non-zero, else 1.
std::int64_t choiceIndex(const plist::Dictionary& settings, const char* onKey, const char* secondKey) {
  // The first key outranks the second: off and on gives 2, on and on gives 0, on and off gives 1.
  if (!settingReadsOn(settings, onKey)) return 2;
  return settingReadsOn(settings, secondKey) ? 0 : 1;
}

}  // namespace

// Fills the popup and makes this page its target, but sets no action: each caller must add one, or
// a choice would reach no handler. Item 0 is selected until setAllPreferencesForContext brings the
// stored values.
CorvanePopupButtonView* MoreSettingsScrollingViewController::addChoicePopup(QWidget* view, QVBoxLayout* layout,
                                                                            const char* name,
                                                                            const std::array<const char*, 3>& items) {
  auto* popup = new CorvanePopupButtonView(view);
  popup->setObjectName(name);
  for (const char* item : items) popup->addItemWithTitle(services_.localized(item));
  popup->selectItemAtIndex(0);
  popup->setTarget(this);
  layout->addWidget(popup);
  return popup;
}

void MoreSettingsScrollingViewController::addSettingsControls(QWidget* view, QVBoxLayout* layout) {
  scrollingIndexOutlet_ = addChoicePopup(view, layout, "scrollingIndexOutlet", kScrollingItems);
  scrollingIndexOutlet_->setAction([this](CorvanePopupButtonView* sender) { valueChanged(sender); });
}

// The reverse of choiceIndex: index 0 gives on with inertia, 1 gives on without, 2 gives off for
// both. Choosing "No scrolling" therefore also stores inertia as off.
bool MoreSettingsScrollingViewController::scrollingState() const { return scrollingIndexOutlet_->selectedIndex() < 2; }
bool MoreSettingsScrollingViewController::scrollingInertia() const {
  return scrollingIndexOutlet_->selectedIndex() == 0;
}

std::int64_t MoreSettingsScrollingViewController::scrollingIndex(const plist::Dictionary& settings) const {
  return choiceIndex(settings, scrollingKey(), scrollingInertiaKey());
}

std::optional<plist::Dictionary> MoreSettingsScrollingViewController::moreSettingsDictionaryForContext(
    std::uint32_t context) {
  std::optional<plist::Dictionary> settings = MoreSettingsDeviceViewController::moreSettingsDictionaryForContext(context);
  // The base's dictionary is extended, not replaced; an absent one or one for another context goes
  // back as the base made it.
  if (settings && context == kDaemonGlobalSettingsKey) {
    settings->set(scrollingKey(), scrollingState());
    settings->set(scrollingInertiaKey(), scrollingInertia());
  }
  return settings;
}

void MoreSettingsScrollingViewController::setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings,
                                                                      std::uint32_t context) {
  // Settings that are absent leave the popup's choice as it is; the base still gets the call in
  // either case.
  if (settings && context == kDaemonGlobalSettingsKey) scrollingIndexOutlet_->selectItemAtIndex(scrollingIndex(*settings));
  MoreSettingsDeviceViewController::setAllPreferencesForContext(settings, context);
}

void X_B00C_MoreSettingsViewController::addSettingsControls(QWidget* view, QVBoxLayout* layout) {
  MoreSettingsTouchpadScrollingViewController::addSettingsControls(view, layout);
  // Takes the place of the action the base has just set, so it has to follow the base call.
  // touchpadValueChanged runs valueChanged itself, so the base's handling is kept.
  scrollingIndexOutlet()->setAction([this](CorvanePopupButtonView* sender) { touchpadValueChanged(sender); });
  oneFingerDragIndexOutlet_ = addChoicePopup(view, layout, "oneFingerDragIndexOutlet", kDragItems);
  oneFingerDragIndexOutlet_->setAction([this](CorvanePopupButtonView* sender) { touchpadValueChanged(sender); });
}

bool X_B00C_MoreSettingsViewController::oneFingerDragState() const {
  return oneFingerDragIndexOutlet_->selectedIndex() < 2;
}
bool X_B00C_MoreSettingsViewController::oneFingerDragLock() const {
  return oneFingerDragIndexOutlet_->selectedIndex() == 0;
}

std::int64_t X_B00C_MoreSettingsViewController::oneFingerDragIndex(const plist::Dictionary& settings) {
  return choiceIndex(settings, kDaemonGlobalKeyTouchpadOneFingerDrag, kDaemonGlobalKeyTouchpadOneFingerDragLock);
}

std::optional<plist::Dictionary> X_B00C_MoreSettingsViewController::moreSettingsDictionaryForContext(
    std::uint32_t context) {
  // The base has already added the two scrolling keys, so the drag keys complete the same
  // dictionary.
  std::optional<plist::Dictionary> settings =
      MoreSettingsTouchpadScrollingViewController::moreSettingsDictionaryForContext(context);
  if (!settings || context != kDaemonGlobalSettingsKey) return settings;
  settings->set(kDaemonGlobalKeyTouchpadOneFingerDrag, oneFingerDragState());
  settings->set(kDaemonGlobalKeyTouchpadOneFingerDragLock, oneFingerDragLock());
  DeviceViewController* shown = services_.currentView ? services_.currentView() : nullptr;
  // Comes after both drag keys are set, so the page receives the full settings. The cast gives
  // null for a null pointer as well as for another kind of page, so one test covers both.
  if (auto* touchPage = dynamic_cast<keyboardpages::TouchVideoPage*>(shown)) touchPage->globalSettingsChanged(*settings);
  return settings;
}

void X_B00C_MoreSettingsViewController::setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings,
                                                                    std::uint32_t context) {
  // Selects the drag item first; the base call then does the same for the scrolling popup and
  // passes the settings further up.
  if (settings && context == kDaemonGlobalSettingsKey)
    oneFingerDragIndexOutlet_->selectItemAtIndex(oneFingerDragIndex(*settings));
  MoreSettingsTouchpadScrollingViewController::setAllPreferencesForContext(settings, context);
}

void X_B00C_MoreSettingsViewController::touchpadValueChanged(QObject* sender) {
  valueChanged(sender);
  DeviceViewController* page = services_.currentView ? services_.currentView() : nullptr;
  // The events carry the model ids of the page on screen, so without a page none is sent;
  // valueChanged has already run by then.
  if (!page || !services_.analytics) return;
  // The sender tells which popup changed, and the event carries its index from 0 to 2.
  if (sender == scrollingIndexOutlet())
    services_.analytics->trackpadScrollingChanged(scrollingIndexOutlet()->selectedIndex(), page->modelId(),
                                                  page->extendedModelId());
  else if (sender == oneFingerDragIndexOutlet_)
    services_.analytics->trackpadOneFingerDragChanged(oneFingerDragIndexOutlet_->selectedIndex(), page->modelId(),
                                                      page->extendedModelId());
}

}  // namespace prefpane
