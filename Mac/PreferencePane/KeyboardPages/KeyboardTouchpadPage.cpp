/*
 * Adds a touchpad tab to the hotspot keyboard page: a pop-up and a hover zone per setting, a
 * pointer speed slider and an animation player that acts out the gesture. addOwnParts builds the
 * controls; after that, settings are filled in by setAllPreferencesForProfilePath and read back by
 * getCurrentUISettingsForProfilePath. Hovering a zone leads by its tag to a scene, which the
 * player loops, in its natural-scrolling form if that is chosen. Tab changes and sliding on or off
 * the screen start, hide or stop the player. Most overrides call the base page first and then add
 * the touchpad's share.
 */
#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"

#include <QCursor>
#include <QLabel>
#include <QStackedWidget>

#include <cmath>

#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/KeyboardPages/TouchPageTables.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/KeyboardPages/TouchSettingsAnalytics.h"

namespace prefpane::keyboardpages {

namespace {

constexpr const char* kTag = "XX_6b353";
constexpr const char* kPointerSpeedKey = "trackingSpeed";
constexpr const char* kFKeysKey = "useFKeysAsStandard";
constexpr const char* kScrollDirection = "scrollDirectionIndexOutlet";
constexpr const char* kFirstScene = "GestureUpDown";
// The settings the touchpad always has on.
constexpr const char* kAlwaysOn[] = {"6501Click1Finger", "6501Click2Finger", "6501Zoom2FingerStateless"};
// The scene each zone of the touchpad tab plays, by tag (the zone's row from the top: scroll
// direction, scrolling left or right, scrolling up or down, tap to click).
constexpr const char* kZoneScenes[] = {"GestureUpDown", "GestureLeftRight", "GestureUpDown", "GestureTap"};

// Pairs a scene with the one that replaces it under natural scrolling. Scenes that look the same
// either way name themselves, so only the left-right and up-down scenes change.
struct NaturalScene {
  const char* scene;
  const char* natural;
};
// The scenes of the animation package and what plays instead while natural scrolling is chosen.
constexpr NaturalScene kScenes[] = {
    {"Default", "Default"},       {"GestureLeftRight", "GestureLeftRightNatural"},
    {"GestureUpDown", "GestureUpDownNatural"}, {"GestureTap", "GestureTap"},
    {"GestureTap1", "GestureTap1"}, {"GestureTap2", "GestureTap2"}, {"GestureZoom", "GestureZoom"}};

// A row's caption, left of its control: a caption longer than its column goes on two lines
// in the row's height and the gap below it.
void addCaption(const QString& text, int rowTop, QWidget* tab) {
  auto* caption = new QLabel(text, tab);
  caption->setWordWrap(true);
  caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // With a row at 40 the caption covers 32 to 78, and the next row's caption begins at 82, so
  // two-line captions do not touch. The column ends at 592, just short of the controls at 600.
  caption->setGeometry(420, rowTop - 8, 172, 46);
}

}  // namespace

KeyboardTouchpadPage::~KeyboardTouchpadPage() = default;

// A scene that the table lacks is returned unchanged, so the result is empty only for an empty
// name.
QString KeyboardTouchpadPage::naturalSceneFor(const QString& scene) {
  for (const NaturalScene& s : kScenes)
    if (scene == s.scene) return s.natural;
  return scene;
}

// Null for an outlet without a row. Callers test for it, since settings can be read or filled when
// a pop-up is not there.
CorvanePopupButtonView* KeyboardTouchpadPage::choice(const std::string& outlet) const {
  const auto found = choices_.find(outlet);
  return found == choices_.end() ? nullptr : found->second.data();
}

// The slider holds whole steps, kSpeedSteps of them to one unit of speed, so its position is
// divided to get a speed from 0 to 100. Without a slider the speed reads as 0.
double KeyboardTouchpadPage::pointerSpeed() const {
  return pointerSpeed_ ? pointerSpeed_->value() / static_cast<double>(kSpeedSteps) : 0.0;
}

void KeyboardTouchpadPage::setPointerSpeed(double speed) {
  // Rounds to the nearest step, because a product that lands just under a whole number would
  // otherwise lose a step. QSlider itself limits the value to its range.
  if (pointerSpeed_) pointerSpeed_->setValue(static_cast<int>(std::lround(speed * kSpeedSteps)));
}

QString KeyboardTouchpadPage::sceneOf(const corv::ImageViewHover* zone) const {
  const auto found = scenes_.find(zone);
  return found == scenes_.end() ? QString() : found->second;
}

// The touchpad tab: a row per setting with its zone, the pointer speed, and the player.
void KeyboardTouchpadPage::addOwnParts(QWidget&) {
  // The tab view and its touchpad tab must exist by now; neither is tested here.
  QWidget* tab = tabViewOutlet->widget(kTouchpadTab);
  int y = 40;
  // Tags count from 1 while kZoneScenes counts from 0, hence the tag - 1 below: the row tagged 3
  // plays entry 2. The scene table has four entries, so a fifth setting needs a fifth scene.
  int tag = 1;
  for (const TouchChoice& setting : keyboardTouchpadChoices()) {
    addCaption(paneLocalizedString(resources(), setting.outlet), y, tab);
    auto* popup = new CorvanePopupButtonView(tab);
    popup->setObjectName(setting.outlet);
    for (const char* item : setting.items) popup->addItemWithTitle(paneLocalizedString(resources(), item));
    // Chosen before the action is attached, so building the row does not run valueChanged.
    popup->selectItemAtIndex(0);
    popup->setGeometry(600, y, 260, 30);
    popup->setTarget(lifeAnchor());
    popup->setAction([this](CorvanePopupButtonView* sender) { valueChanged(sender); });
    popup->setDelegate(&pullDowns_);
    choices_[setting.outlet] = popup;
    auto* zone = new corv::ImageViewHover(tab);
    zone->setObjectName(QString("zone%1").arg(tag));
    zone->setTag(tag);
    zone->setGeometry(390, y, 16, 30);
    zone->awakeFromNib();
    zone->setDelegate(this);
    scenes_[zone] = kZoneScenes[tag - 1];
    zones_.emplace_back(zone);
    y += 50;
    ++tag;
  }
  addCaption(paneLocalizedString(resources(), "Pointer speed"), y, tab);
  auto* speed = new QSlider(Qt::Horizontal, tab);
  speed->setObjectName("pointerSpeedOutlet");
  speed->setRange(0, 100 * kSpeedSteps);
  speed->setGeometry(600, y, 260, 30);
  // Setting the slider from code emits this signal too, so filling_ is tested to keep loaded
  // settings from being handled as a user's change. With the life anchor as context, Qt drops the
  // connection when the anchor is destroyed.
  QObject::connect(speed, &QSlider::valueChanged, lifeAnchor(), [this, speed] {
    if (!filling_) valueChanged(speed);
  });
  pointerSpeed_ = speed;
  // The window's gesture animation player (none without a window, or where it has none).
  if (const PageShell* pane = shell(); pane && pane->pagePlayers().gestureAnimations) {
    player_ = pane->pagePlayers().gestureAnimations(tab);
    if (player_ && player_->widget()) {
      player_->widget()->setGeometry(20, 20, 360, 360);
      // Stays hidden until nextTabViewDidFadeIn shows it.
      player_->widget()->hide();
    }
  }
}

void KeyboardTouchpadPage::finishLoading() { animationsFound_ = loadAnimationsIfNecessary(); }

// True means that the player has the document or has been told to load it, not that loading is
// complete. A player that is already loaded is not asked again, so repeated calls are cheap.
bool KeyboardTouchpadPage::loadAnimationsIfNecessary() {
  if (!player_) return false;
  if (player_->loaded()) return true;
  const corv::Bundle& bundle = resources().bundle();
  // Resources without a folder hold no animations.
  if (bundle.resourcesPath.empty()) return false;
  // The device id is fixed here instead of coming from modelId(), so each model that uses this
  // page plays the same package.
  const std::filesystem::path document =
      PackageResources::getOnboardingPackagePathForDeviceIdForExtendedModelId(bundle, 0x6B353, 0) / "gestures" /
      "index.html";
  // With an error code the test does not throw; a path that cannot be examined counts as a missing
  // file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(document, error)) {
    paneLog(kTag, 1, "-- no gesture animations at %s", document.c_str());
    return false;
  }
  player_->loadAnimationsAtURL(document);
  return true;
}

bool KeyboardTouchpadPage::touchpadTabSelected() const {
  return tabViewOutlet && tabViewOutlet->currentIndex() == kTouchpadTab;
}

// Plays a scene only while the touchpad tab is selected and some zone carries it. The first zone
// that matches ends the search, which matters because two zones share GestureUpDown.
void KeyboardTouchpadPage::zoneWasHoveredForScene(const QString& scene) {
  if (!touchpadTabSelected() || scene.isEmpty() || !player_) return;
  // The second item of the scroll direction pop-up stands for natural scrolling. With it selected,
  // GestureUpDown plays as GestureUpDownNatural; without the pop-up the plain scene plays.
  const bool natural = choice(kScrollDirection) && choice(kScrollDirection)->selectedIndex() == 1;
  for (const auto& zone : zones_) {
    if (!zone || sceneOf(zone).isEmpty() || sceneOf(zone) != scene) continue;
    const QString target = natural ? naturalSceneFor(scene) : scene;
    // Leaves a scene that is already looping alone, so hovering the same zone again does not start
    // it over.
    if (player_->looping() && player_->currentAnimation() == target) return;
    player_->startLoopingAnimation(target);
    return;
  }
}

void KeyboardTouchpadPage::imageViewWasHoveredForTag(int tag) {
  for (const auto& zone : zones_)
    if (zone && zone->tag() == tag) {
      zoneWasHoveredForScene(sceneOf(zone));
      return;
    }
}

// Marks the first zone as active; its callers ask for the opening scene themselves just before.
void KeyboardTouchpadPage::selectFirstHoverZone() {
  if (!touchpadTabSelected() || zones_.empty() || !zones_.front()) return;
  if (!sceneOf(zones_.front()).isEmpty()) zones_.front()->setActive(true);
}

void KeyboardTouchpadPage::pullDownDidOpen() {
  // The cursor is in screen coordinates, while the zones' geometry is relative to the tab.
  if (tabViewOutlet && tabViewOutlet->widget(kTouchpadTab))
    pullDownDidOpen(tabViewOutlet->widget(kTouchpadTab)->mapFromGlobal(QCursor::pos()));
}

void KeyboardTouchpadPage::pullDownDidOpen(QPoint pointInTab) {
  if (!touchpadTabSelected()) return;
  for (const auto& zone : zones_) {
    if (!zone) continue;
    // Zones away from the point are switched off. One under it that is already active is skipped
    // below, so its scene is neither logged nor requested a second time.
    if (!zone->geometry().contains(pointInTab)) {
      zone->setActive(false);
      continue;
    }
    if (zone->isActive()) continue;
    paneLog(kTag, 3, "Clicking on hover zone with associated scene: %s", qPrintable(sceneOf(zone)));
    zone->setActive(true);
    zoneWasHoveredForScene(sceneOf(zone));
  }
}

void KeyboardTouchpadPage::refreshHoverZones() {
  for (const auto& zone : zones_) {
    if (!zone) continue;
    zone->setVisible(!sceneOf(zone).isEmpty());
    zone->deactivateOnExit(true);
  }
}

// Becoming current with another tab selected has no effect, as both calls test for the touchpad
// tab. Leaving stops the player whichever tab is selected.
void KeyboardTouchpadPage::becameCurrentView(bool current) {
  if (current) {
    zoneWasHoveredForScene(kFirstScene);
    selectFirstHoverZone();
  } else if (player_) {
    player_->stop();
  }
}

void KeyboardTouchpadPage::viewDidSlideOnScreen() {
  HotspotKeyboardPage::viewDidSlideOnScreen();
  becameCurrentView(true);
}

void KeyboardTouchpadPage::viewDidSlideOffScreen() {
  HotspotKeyboardPage::viewDidSlideOffScreen();
  becameCurrentView(false);
}

// The key picture and the channel lights fade out for the touchpad tab and back for the others.
void KeyboardTouchpadPage::transitionFromTabToIndex(std::int64_t index) {
  HotspotKeyboardPage::transitionFromTabToIndex(index);
  std::vector<QWidget*> faded{sideDeviceImage.data()};
  for (const auto& led : channelLeds()) faded.push_back(led.data());
  for (QWidget* part : faded) {
    // The picture or a light may be missing, so each part is tested before it is faded.
    if (!part) continue;
    QPropertyAnimation* fade = index == kTouchpadTab ? PageFades::fadeOutAnimation(part, stepSeconds(kFadeSeconds))
                                                     : PageFades::fadeInAnimation(part, stepSeconds(kFadeSeconds));
    runThen(fade, nullptr);
  }
}

void KeyboardTouchpadPage::currentTabViewDidFadeOutGoingToIndex(std::int64_t index) {
  HotspotKeyboardPage::currentTabViewDidFadeOutGoingToIndex(index);
  // Hidden only after the old tab has faded out, so the player does not vanish ahead of the
  // controls around it.
  if (index != kTouchpadTab && player_ && player_->widget()) player_->widget()->hide();
}

void KeyboardTouchpadPage::tabTransitionWillEnd(std::int64_t index) {
  HotspotKeyboardPage::tabTransitionWillEnd(index);
  if (index != kTouchpadTab) return;
  refreshHoverZones();
  zoneWasHoveredForScene(kFirstScene);
  selectFirstHoverZone();
  // Tries again if finishLoading found no animations, so a package that has arrived since is
  // picked up. nextTabViewDidFadeIn shows the player only if this flag is set.
  if (!animationsFound_) animationsFound_ = loadAnimationsIfNecessary();
}

// The player shows once its tab has faded in, not while the fade draws the tab offscreen:
// a web view first shown or first drawn during the fade can stay black for good while its
// page plays on.
void KeyboardTouchpadPage::nextTabViewDidFadeIn() {
  HotspotKeyboardPage::nextTabViewDidFadeIn();
  if (touchpadTabSelected() && player_ && player_->widget()) player_->widget()->setVisible(animationsFound_);
}

std::optional<plist::Dictionary> KeyboardTouchpadPage::getCurrentUISettingsForProfilePath(const std::string& path) {
  // Starts from the base page's settings, or an empty dictionary if it gives none, and then writes
  // the touchpad's keys, which replace any of the same name.
  plist::Dictionary settings = HotspotKeyboardPage::getCurrentUISettingsForProfilePath(path).value_or(plist::Dictionary());
  for (const TouchChoice& setting : keyboardTouchpadChoices()) {
    const CorvanePopupButtonView* popup = choice(setting.outlet);
    // A missing pop-up is reported as off.
    settings.set(setting.flagKey, plist::Value(popup && itemIsOn(setting, static_cast<int>(popup->selectedIndex()))));
  }
  // The fraction is dropped, so a slider at 42.9 is stored as 42.
  settings.set(kPointerSpeedKey, plist::Value(static_cast<std::int64_t>(std::trunc(pointerSpeed()))));
  for (const char* key : kAlwaysOn) settings.set(key, plist::Value(true));
  settings.set(kFKeysKey, plist::Value(checkboxIsOn(useFKeysAsStandardOutlet)));
  return settings;
}

void KeyboardTouchpadPage::setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) {
  // Held for the whole fill: the slider's handler and the analytics both stand back while it is
  // set. A return added before the end would have to clear it, or later slider changes would be
  // ignored.
  filling_ = true;
  for (const TouchChoice& setting : keyboardTouchpadChoices())
    if (CorvanePopupButtonView* popup = choice(setting.outlet)) popup->selectItemAtIndex(itemForStored(setting, settings));
  // A missing or unreadable speed leaves the slider where it stands, unlike the F-key flag below,
  // which falls back to off.
  if (const plist::Value* speed = settings.get(kPointerSpeedKey))
    if (const auto real = speed->asReal()) setPointerSpeed(*real);
  HotspotKeyboardPage::setAllPreferencesForProfilePath(settings, path);
  setCheckbox(useFKeysAsStandardOutlet, agentvalues::flag(settings.get(kFKeysKey)).value_or(false));
  filling_ = false;
}

void KeyboardTouchpadPage::valueChanged(QObject* sender) {
  HotspotKeyboardPage::valueChanged(sender);
  // Recorded after the base page has dealt with the change, and skipped while stored settings are
  // being filled in.
  if (!filling_) recordAnalytics(sender);
}

void KeyboardTouchpadPage::recordAnalytics(const QObject* sender) const {
  if (!sender) return;
  if (sender == pointerSpeed_.data()) {
    const double speed = std::trunc(pointerSpeed());
    recordTouchValue(editorServices().analytics, "trackpad_pointer_speed",
                     static_cast<std::uint32_t>(speed < 0 ? 0 : speed), modelId(), extendedModelId());
    return;
  }
  for (const TouchChoice& setting : keyboardTouchpadChoices()) {
    const CorvanePopupButtonView* popup = choice(setting.outlet);
    if (popup != sender) continue;
    // The item that counts as on for analytics is set per row: index 1 for SecondItem, otherwise
    // index 0. A SecondItem row with its first item chosen is thus recorded as off.
    const int wanted = setting.analyticsValue == AnalyticsValue::SecondItem ? 1 : 0;
    recordTouchSwitch(editorServices().analytics, setting.analyticsEvent, popup->selectedIndex() == wanted, modelId(),
                      extendedModelId());
  }
}

// The F keys go back to their special functions on the keyboard first, then the family's restore.
void KeyboardTouchpadPage::restoreDefaultSettings() {
  setCheckbox(useFKeysAsStandardOutlet, false);
  auto agent = proxy();
  if (!agent) return;
  // Sent on its own before the base page's restore, so the flag reaches the agent as an explicit
  // false.
  agent->setDeviceSettingsUnitIdSettings(modelId(), unitId(), plist::Dictionary{{kFKeysKey, plist::Value(false)}});
  HotspotKeyboardPage::restoreDefaultSettings();
  refreshSettings();
  refreshSettings();
}

}  // namespace prefpane::keyboardpages
