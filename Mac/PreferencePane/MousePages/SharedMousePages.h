#pragma once
// The newer mouse pages, which do not send back the dictionary they received: they build
// a new one from their controls, in the order of their key table, and add the keys they
// only carry (the control assignments, the pointer-speed switch's state) when the working
// copy has them; the agent merges it into the stored settings. Every behaviour group is
// one class template over the framework base its members sit on.

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

namespace prefpane::mousepages {

// The keys a page sends: which of its controls it writes and which keys it carries.
struct SettingsKeyTable {
  bool scrollDirection = true;
  bool thumbWheelDirection = false;  // "horizontalDirectionNatural"
  bool scrollingSpeed = true;
  bool pivexThreshold = false;       // "pivexAutoDisengage"
  bool pivex = false;
  bool smoothScrolling = false;
  bool thumbwheelSensitivity = false;
  bool pivexWheelMode = false;
  bool virtualHorizontalScroll = false;
  bool scrollForce = false;          // "currentTunableTorque"
  std::vector<const char*> carried;
  enum class Onboarding { NotSent, AlwaysOpened, AsReceived } onboarding = Onboarding::NotSent;
  // The application-specific point-and-scroll keys, which the all-applications profile
  // never carries.
  bool pointAndScrollKeys = false;
};

inline constexpr const char* kCarriedAssignments = "controlIDPreferences";
inline constexpr const char* kCarriedSwitchAlternateValue = "DPISwitchAlternateValue";
inline constexpr const char* kCarriedSwitchPrecisionMode = "DPISwitchPrecisionMode";
inline constexpr const char* kOnboardingOpened = "onboardingOpened";
inline constexpr const char* kDaemonKeyHorizontalDirectionNatural = "horizontalDirectionNatural";
inline constexpr const char* kDaemonKeyPivex = "pivex";
inline constexpr const char* kDaemonKeyPivexAutoDisengageValue = "pivexAutoDisengage";
inline constexpr const char* kDaemonKeyPivexWheelMode = "pivexWheelMode";
inline constexpr const char* kDaemonKeyThumbwheelSensitivity = "thumbwheelSensitivity";
inline constexpr const char* kDaemonKeyVirtualHorizontalScroll = "virtualHorizontalScroll";
inline constexpr const char* kDaemonKeyCurrentTunableTorque = "currentTunableTorque";
inline constexpr const char* kDaemonKeyPointAndScrollLockedState = "pointAndScrollLockedState";
inline constexpr const char* kDaemonKeyLockedSettings = "lockedSettings";
inline constexpr const char* kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated =
    "pointAndScrollAppSpecificPreviouslyActivated";
// "pivexWheelMode": 2 ratchet (item 0), 1 free spin (item 1).
inline constexpr std::int64_t kWheelModeRatchet = 2;
inline constexpr std::int64_t kWheelModeFreeSpin = 1;

template <class Base>
class KeyTableMousePage : public MousePage<Base> {
 public:
  using MousePage<Base>::MousePage;

  virtual SettingsKeyTable keyTable() const = 0;

  static std::int64_t smoothScrollingIndex(const plist::Dictionary& settings) {
    return settingFlag(settings, kDaemonKeySmoothScrolling) ? 0 : 1;
  }
  // The flag the page carries as "onboardingOpened".
  bool onboardingOpened = false;
  // The edited application profile came locked: its point-and-scroll settings are those
  // of all applications.
  bool pointAndScrollLocked() const { return locked_; }

 protected:
  void awakeFromNib() override {
    MousePage<Base>::awakeFromNib();
    const MousePageOutlets& o = this->outlets;
    for (CorvanePopupButtonView* p : {o.thumbWheelDirectionIndexOutlet.data(), o.pivexIndexOutlet.data(),
                                      o.defaultWheelModeOutlet.data(), o.virtualHorizontalScrollPopupButtonOutlet.data()})
      if (p) p->setAction([this](CorvanePopupButtonView* sender) { this->valueChanged(sender); });
    for (QSlider* s : {o.pivexThresholdOutlet.data(), o.thumbwheelSensitivityOutlet.data(), o.scrollForceSliderOutlet.data()})
      if (s)
        QObject::connect(s, &QSlider::actionTriggered, this->lifeAnchor(), [this, s] { this->valueChanged(s); },
                         Qt::QueuedConnection);
  }

  void fillControls(const plist::Dictionary& received, const std::string&) override {
    const SettingsKeyTable table = keyTable();
    const MousePageOutlets& o = this->outlets;
    // An application profile received locked shows the values it put aside; the cache
    // keeps what was received.
    plist::Dictionary settings = received;
    locked_ = table.pointAndScrollKeys && !this->currentConfiguredProfilePath.empty() &&
              settingFlag(received, kDaemonKeyPointAndScrollLockedState);
    if (locked_)
      if (const plist::Dictionary* aside = received.getDict(kDaemonKeyLockedSettings))
        for (const auto& [key, value] : *aside) settings.set(key, value);
    if (table.onboarding == SettingsKeyTable::Onboarding::AsReceived)
      onboardingOpened = settingFlag(settings, kOnboardingOpened);
    const auto select = [](CorvanePopupButtonView* popup, bool first) {
      if (popup) popup->selectItemAtIndex(first ? 0 : 1);
    };
    if (table.scrollDirection) select(this->scrollDirectionIndexOutlet, !settingFlag(settings, kDaemonKeyScrollDirectionNatural));
    if (table.thumbWheelDirection)
      select(o.thumbWheelDirectionIndexOutlet, settingFlag(settings, kDaemonKeyHorizontalDirectionNatural));
    const bool deviceSwapped = settingInteger(settings, kDaemonKeySecondaryClickValue) == 4;
    setCheckbox(this->swapButtonsOutlet, deviceSwapped != (QBGestureSync2::SettingSwapLeftRightButton() == 1));
    if (table.pivex) select(o.pivexIndexOutlet, !settingFlag(settings, kDaemonKeyPivex));
    if (table.pivexThreshold) setSlider(o.pivexThresholdOutlet, settingInteger(settings, kDaemonKeyPivexAutoDisengageValue));
    setSlider(this->trackingSpeedOutlet, settingInteger(settings, kDaemonKeyTrackingSpeed));
    if (table.scrollingSpeed) setSlider(this->scrollingSpeedOutlet, settingInteger(settings, kDaemonKeyScrollingSpeed));
    if (table.smoothScrolling) select(this->smoothScrollingPopupOutlet, smoothScrollingIndex(settings) == 0);
    if (table.thumbwheelSensitivity)
      setSlider(o.thumbwheelSensitivityOutlet, settingInteger(settings, kDaemonKeyThumbwheelSensitivity));
    if (table.virtualHorizontalScroll)
      select(o.virtualHorizontalScrollPopupButtonOutlet, settingFlag(settings, kDaemonKeyVirtualHorizontalScroll));
    if (table.pivexWheelMode)
      select(o.defaultWheelModeOutlet, settingInteger(settings, kDaemonKeyPivexWheelMode) != kWheelModeFreeSpin);
    if (table.scrollForce) setSlider(o.scrollForceSliderOutlet, settingInteger(settings, kDaemonKeyCurrentTunableTorque));
    this->updateSwapButtonsImage();
    this->dictPreferences = received;
  }

  plist::Dictionary collectSettings(const std::string& path) override {
    const SettingsKeyTable table = keyTable();
    const MousePageOutlets& o = this->outlets;
    plist::Dictionary settings;
    const auto first = [](const CorvanePopupButtonView* popup) { return popup && popup->selectedIndex() == 0; };
    const auto value = [](const QSlider* slider) { return slider ? slider->value() : 0; };
    if (table.scrollDirection)
      settings.set(kDaemonKeyScrollDirectionNatural,
                   plist::Value(this->scrollDirectionIndexOutlet && this->scrollDirectionIndexOutlet->selectedIndex() == 1));
    if (table.thumbWheelDirection)
      settings.set(kDaemonKeyHorizontalDirectionNatural, plist::Value(first(o.thumbWheelDirectionIndexOutlet)));
    settings.set(kDaemonKeySecondaryClickValue, plist::Value(this->secondaryClickValue()));
    settings.set(kDaemonKeyTrackingSpeed, plist::Value(value(this->trackingSpeedOutlet)));
    if (table.scrollingSpeed) settings.set(kDaemonKeyScrollingSpeed, plist::Value(value(this->scrollingSpeedOutlet)));
    if (table.pivexThreshold) settings.set(kDaemonKeyPivexAutoDisengageValue, plist::Value(value(o.pivexThresholdOutlet)));
    if (table.pivex)
      settings.set(kDaemonKeyPivex, plist::Value(o.pivexIndexOutlet && o.pivexIndexOutlet->selectedIndex() > 0));
    if (table.smoothScrolling) settings.set(kDaemonKeySmoothScrolling, plist::Value(first(this->smoothScrollingPopupOutlet)));
    if (table.thumbwheelSensitivity)
      settings.set(kDaemonKeyThumbwheelSensitivity, plist::Value(value(o.thumbwheelSensitivityOutlet)));
    if (table.pivexWheelMode)
      settings.set(kDaemonKeyPivexWheelMode,
                   plist::Value(first(o.defaultWheelModeOutlet) ? kWheelModeRatchet : kWheelModeFreeSpin));
    if (table.virtualHorizontalScroll)
      settings.set(kDaemonKeyVirtualHorizontalScroll, plist::Value(first(o.virtualHorizontalScrollPopupButtonOutlet)));
    if (table.scrollForce) settings.set(kDaemonKeyCurrentTunableTorque, plist::Value(value(o.scrollForceSliderOutlet)));
    for (const char* key : table.carried)
      if (const plist::Value* kept = this->dictPreferences.get(key)) settings.set(key, *kept);
    if (table.onboarding == SettingsKeyTable::Onboarding::AlwaysOpened) settings.set(kOnboardingOpened, plist::Value(true));
    if (table.onboarding == SettingsKeyTable::Onboarding::AsReceived)
      settings.set(kOnboardingOpened, plist::Value(onboardingOpened));
    if (table.pointAndScrollKeys && !path.empty()) {
      // An application profile: locked as received, with its put-aside values; unlocked
      // with none.
      settings.set(kDaemonKeyPointAndScrollLockedState, plist::Value(locked_));
      const plist::Dictionary* aside = this->dictPreferences.getDict(kDaemonKeyLockedSettings);
      settings.set(kDaemonKeyLockedSettings, plist::Value(locked_ && aside ? *aside : plist::Dictionary{}));
      if (const plist::Value* kept = this->dictPreferences.get(kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated))
        settings.set(kDaemonKeyPointAndScrollAppSpecificPreviouslyActivated, *kept);
    }
    return settings;
  }

 private:
  bool locked_ = false;
};

inline std::vector<const char*> switchKeys() {
  return {kCarriedAssignments, kDaemonKeyDPISwitchToggle, kCarriedSwitchAlternateValue, kDaemonKeyDPILastSwitchControlID,
          kDaemonKeyDPILastSwitchDirection};
}

// The trackballs and the mouse whose pages keep the pointer-speed switch's state. On the
// trackballs, the DPI-change control given another task than the precision mode or the
// pointer-sensitivity task puts the switch back on the master speed, and every assignment
// change clears the precision mode.
template <class Base>
class DpiSwitchMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;
  static constexpr std::int32_t kDPIChangeControlId = 0xED;
  static constexpr std::int64_t kPrecisionModeTask = 196;
  static constexpr std::int64_t kSensitivityTask = 601;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.carried = switchKeys();
    if (!keepsTheSwitch()) {
      table.smoothScrolling = true;
      return table;
    }
    table.carried.push_back(kCarriedSwitchPrecisionMode);
    table.onboarding = SettingsKeyTable::Onboarding::AlwaysOpened;
    if (this->catalogueRow().name == "XX_6B34EController") table.scrollDirection = table.scrollingSpeed = false;
    return table;
  }

  void settingsUpdated() override {
    if (keepsTheSwitch()) this->dictPreferences.set(kCarriedSwitchPrecisionMode, plist::Value(false));
    KeyTableMousePage<Base>::settingsUpdated();
  }
  void settingsWillChangeForControlIdAndTaskId(std::int32_t controlId, std::int64_t taskId) override {
    if (!keepsTheSwitch()) return;
    if (static_cast<std::uint32_t>(controlId) == kDPIChangeControlId && taskId != kPrecisionModeTask &&
        taskId != kSensitivityTask)
      forceDPISwitchToMaster();
  }
  // Nothing is sent here: the popup's settingsUpdated that follows sends it.
  void forceDPISwitchToMaster() {
    const auto current = this->getCurrentUISettingsForProfilePath(this->currentConfiguredProfilePath);
    if (current && settingInteger(*current, kDaemonKeyDPISwitchToggle) != 0)
      this->dictPreferences.set(kDaemonKeyDPISwitchToggle, plist::Value(0u));
  }

 private:
  // The mouse of the group has none of the switch's operations.
  bool keepsTheSwitch() const { return this->catalogueRow().name != "XX_8C093Controller"; }
};

// The mice that pair with a linked keyboard (and the one of their family that does not).
template <class Base>
class LinkedPairMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.smoothScrolling = this->catalogueRow().name != "XX_eb020CTRL";
    table.carried = switchKeys();
    return table;
  }
};

// The flagship family's page: the wheel controls (Pivex, the fixed wheel mode, the thumb
// wheel) besides the pointer and scrolling ones.
inline SettingsKeyTable flagshipKeyTable() {
  SettingsKeyTable table;
  table.thumbWheelDirection = true;
  table.smoothScrolling = true;
  table.thumbwheelSensitivity = true;
  table.pivex = true;
  table.pivexThreshold = true;
  table.pivexWheelMode = true;
  table.carried = switchKeys();
  return table;
}

class FlagshipMousePage : public KeyTableMousePage<PMouseSharedBaseControllerWithColvet> {
 public:
  using KeyTableMousePage::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table = flagshipKeyTable();
    // The two newest members of the family build on its dictionary.
    table.pointAndScrollKeys = catalogueRow().behaviour == Behaviour::Newest;
    return table;
  }
  // The thumb wheel's popup opens with its list of tasks; not on the newest members.
  bool shouldForceAssignmentsListOpenForHotspotWithTag(std::int64_t tag) override {
    if (catalogueRow().behaviour == Behaviour::Newest) return false;
    const auto it = dictHotspotTagToControlID.find(tag);
    return it != dictHotspotTagToControlID.end() && it->second == kThumbWheelControlId;
  }
  static constexpr std::int64_t kThumbWheelControlId = 0xFF01;
};

// The newest pages on the shared bases.
template <class Base>
class NewestMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;
  static constexpr const char* kTrackball = "XX_6b01dCTRL";

  // The Pivex pages warn before the back and forward buttons' virtual horizontal
  // scrolling; other hotspots and pages have no notice.
  std::optional<plist::Dictionary> notificationSettingsForHotspotTag(std::int64_t tag) override {
    if (this->catalogueRow().fnLimit != kPivexPagesFnLimit) return std::nullopt;
    const auto it = this->dictHotspotTagToControlID.find(tag);
    if (it == this->dictHotspotTagToControlID.end() || (it->second != kBackControlId && it->second != kForwardControlId))
      return std::nullopt;
    return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
        "GenericModalNotificationWithTitleViewController", "Virtual Horizontal Scrolling Warning Title",
        "Virtual Horisontal Scrolling Warning Text", "LEARN MORE");
  }
  static constexpr std::int64_t kBackControlId = 0x53;
  static constexpr std::int64_t kForwardControlId = 0x56;
  // The two Pivex pages are the newest pages whose Fn paths start at tag 5.
  static constexpr std::int64_t kPivexPagesFnLimit = 5;

  // The trackball clears its precision mode with every assignment change.
  void settingsUpdated() override {
    if (this->catalogueRow().name == kTrackball)
      this->dictPreferences.set(kCarriedSwitchPrecisionMode, plist::Value(false));
    KeyTableMousePage<Base>::settingsUpdated();
  }

  SettingsKeyTable keyTable() const override {
    const std::string& name = this->catalogueRow().name;
    SettingsKeyTable table;
    table.carried = switchKeys();
    table.pointAndScrollKeys = true;
    if (name == "XX_2B030Controller") return table;
    if (name == kTrackball) {
      table.carried.push_back(kCarriedSwitchPrecisionMode);
      table.onboarding = SettingsKeyTable::Onboarding::AsReceived;
      return table;
    }
    table.pivexThreshold = true;
    table.pivex = true;
    table.smoothScrolling = true;
    table.pivexWheelMode = true;
    table.virtualHorizontalScroll = true;
    table.scrollForce = true;
    return table;
  }
};

}  // namespace prefpane::mousepages
