#pragma once
// The pages of the mice that pair with a linked keyboard.

#include "Mac/PreferencePane/MousePages/KeyTableMousePage.h"

namespace prefpane::mousepages {

// The mice that pair with a linked keyboard (and the one of their family that does not).
template <class Base>
class LinkedPairMousePage : public KeyTableMousePage<Base> {
 public:
  using KeyTableMousePage<Base>::KeyTableMousePage;

  SettingsKeyTable keyTable() const override {
    SettingsKeyTable table;
    table.smoothScrolling = this->catalogueRow().name != kCordedMouse;
    table.carried = switchKeys();
    if (this->catalogueRow().name == kCordedMouse) table.onboarding = SettingsKeyTable::Onboarding::AsReceived;
    return table;
  }

  // The corded mouse offers its tour the first time its page slides on, and shows the
  // new-software notice once the tour has been offered (or while the successor's support
  // notice heads the window's queue).
  void viewDidSlideOnScreen() override {
    KeyTableMousePage<Base>::viewDidSlideOnScreen();
    if (this->catalogueRow().name == kCordedMouse) keyboardpages::offerDeviceTourOnce(*this, this->onboardingOpened, true);
  }

  // The member without the linked pair has labels for its five buttons only.
  QLabel* labelTextFieldForHotspotTag(std::int32_t tag) const override {
    if (this->catalogueRow().name == kUnpaired && (tag < 1 || tag > 5)) return nullptr;
    return KeyTableMousePage<Base>::labelTextFieldForHotspotTag(tag);
  }
  // One member goes back to the default group after restoring its defaults.
  void restoreDefaultSettings() override {
    KeyTableMousePage<Base>::restoreDefaultSettings();
    if constexpr (std::is_base_of_v<PMouseSharedBaseControllerWithColvet, Base>)
      if (this->catalogueRow().name == kBackToDefaultGroup) this->defaultGroupButtonClicked();
  }
  static constexpr const char* kUnpaired = "XX_6B013Controller";
  static constexpr const char* kCordedMouse = "XX_eb020CTRL";
  static constexpr const char* kBackToDefaultGroup = "XX_6B015Controller";
};

}  // namespace prefpane::mousepages
