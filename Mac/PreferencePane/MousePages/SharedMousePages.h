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

namespace prefpane::mousepages {

// The keys a page sends: which of its controls it writes and which keys it carries.
struct SettingsKeyTable {
  bool scrollDirection = true;
  bool scrollingSpeed = true;
  bool smoothScrolling = false;
  std::vector<const char*> carried;
  // "onboardingOpened": true, always sent.
  bool onboardingOpened = false;
};

inline constexpr const char* kCarriedAssignments = "controlIDPreferences";
inline constexpr const char* kCarriedSwitchAlternateValue = "DPISwitchAlternateValue";
inline constexpr const char* kCarriedSwitchPrecisionMode = "DPISwitchPrecisionMode";
inline constexpr const char* kOnboardingOpened = "onboardingOpened";

template <class Base>
class KeyTableMousePage : public MousePage<Base> {
 public:
  using MousePage<Base>::MousePage;

  virtual SettingsKeyTable keyTable() const = 0;

  static std::int64_t smoothScrollingIndex(const plist::Dictionary& settings) {
    return settingFlag(settings, kDaemonKeySmoothScrolling) ? 0 : 1;
  }

 protected:
  void fillControls(const plist::Dictionary& settings, const std::string&) override {
    const SettingsKeyTable table = keyTable();
    this->dictPreferences = settings;
    if (table.scrollDirection && this->scrollDirectionIndexOutlet)
      this->scrollDirectionIndexOutlet->selectItemAtIndex(settingFlag(settings, kDaemonKeyScrollDirectionNatural) ? 1 : 0);
    const bool deviceSwapped = settingInteger(settings, kDaemonKeySecondaryClickValue) == 4;
    setCheckbox(this->swapButtonsOutlet, deviceSwapped != (QBGestureSync2::SettingSwapLeftRightButton() == 1));
    this->updateSwapButtonsImage();
    setSlider(this->trackingSpeedOutlet, settingInteger(settings, kDaemonKeyTrackingSpeed));
    if (table.scrollingSpeed) setSlider(this->scrollingSpeedOutlet, settingInteger(settings, kDaemonKeyScrollingSpeed));
    if (table.smoothScrolling && this->smoothScrollingPopupOutlet)
      this->smoothScrollingPopupOutlet->selectItemAtIndex(smoothScrollingIndex(settings));
  }

  plist::Dictionary collectSettings(const std::string&) override {
    const SettingsKeyTable table = keyTable();
    plist::Dictionary settings;
    if (table.scrollDirection)
      settings.set(kDaemonKeyScrollDirectionNatural,
                   plist::Value(this->scrollDirectionIndexOutlet && this->scrollDirectionIndexOutlet->selectedIndex() == 1));
    settings.set(kDaemonKeySecondaryClickValue, plist::Value(this->secondaryClickValue()));
    settings.set(kDaemonKeyTrackingSpeed, plist::Value(this->trackingSpeedOutlet ? this->trackingSpeedOutlet->value() : 0));
    if (table.scrollingSpeed)
      settings.set(kDaemonKeyScrollingSpeed,
                   plist::Value(this->scrollingSpeedOutlet ? this->scrollingSpeedOutlet->value() : 0));
    if (table.smoothScrolling)
      settings.set(kDaemonKeySmoothScrolling,
                   plist::Value(this->smoothScrollingPopupOutlet && this->smoothScrollingPopupOutlet->selectedIndex() == 0));
    for (const char* key : table.carried)
      if (const plist::Value* kept = this->dictPreferences.get(key)) settings.set(key, *kept);
    if (table.onboardingOpened) settings.set(kOnboardingOpened, plist::Value(true));
    return settings;
  }
};

inline std::vector<const char*> switchKeys() {
  return {kCarriedAssignments, kDaemonKeyDPISwitchToggle, kCarriedSwitchAlternateValue, kDaemonKeyDPILastSwitchControlID,
          kDaemonKeyDPILastSwitchDirection};
}

// The trackballs and the mouse whose pages keep the pointer-speed switch's state.
template <class Base>
class DpiSwitchMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    const std::string& name = this->catalogueRow().name;
    SettingsKeyTable table;
    table.carried = switchKeys();
    if (name == "XX_8C093Controller") {
      table.smoothScrolling = true;
      return table;
    }
    table.carried.push_back(kCarriedSwitchPrecisionMode);
    table.onboardingOpened = true;
    if (name == "XX_6B34EController") table.scrollDirection = table.scrollingSpeed = false;
    return table;
  }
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

// The flagship family's page.
class FlagshipMousePage : public KeyTableMousePage<PMouseSharedBaseControllerWithColvet> {
 public:
  using KeyTableMousePage::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.smoothScrolling = true;
    table.carried = switchKeys();
    return table;
  }
  // The thumb wheel's popup opens with its list of tasks.
  bool shouldForceAssignmentsListOpenForHotspotWithTag(std::int64_t tag) override {
    return dictHotspotTagToControlID.count(tag) && dictHotspotTagToControlID.at(tag) == kThumbWheelControlId;
  }
  static constexpr std::int64_t kThumbWheelControlId = 0xFF01;
};

// The newest pages.
template <class Base>
class NewestMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.smoothScrolling = true;
    table.carried = switchKeys();
    return table;
  }
};

}  // namespace prefpane::mousepages
