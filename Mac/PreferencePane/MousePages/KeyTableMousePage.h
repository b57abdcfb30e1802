#pragma once
// The newer mouse pages' settings cycle, which does not send back the dictionary it
// received: a page builds a new one from its controls in the order of its key table and
// adds the keys it only carries (the control assignments, the pointer-speed switch's
// state) when the working copy has them; the agent merges it into the stored settings.
// Application profiles carry their point-and-scroll lock as received.

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/PreferencePane/MousePages/MousePage.h"
#include "Mac/PreferencePane/Pages/PMouseSharedBaseControllerWithColvet.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"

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

}  // namespace prefpane::mousepages
