#pragma once
// The pages with a pointer-speed switch: two trackballs and one mouse.

#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"

namespace prefpane::mousepages {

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

}  // namespace prefpane::mousepages
