/*
 * Fills the controls and reads them back around one working copy. fillControls replaces
 * dictPreferences whole, so a key without a control here survives until collectSettings returns
 * it, and a fill has to come before a collect for the answer to rest on the received settings.
 * Sliding off goes back to the first tab, except on one member.
 */
#include "Mac/PreferencePane/MousePages/AppButtonMousePage.h"

#include "Mac/Common/Settings/SettingsKeys.h"

namespace prefpane::mousepages {

namespace {
// The one member that keeps its tab when it slides off.
constexpr const char* kKeepsItsTab = "XX_8C408Controller";
}  // namespace

void AppButtonMousePage::fillControls(const plist::Dictionary& settings, const std::string&) {
  dictPreferences = settings;
  if (scrollDirectionIndexOutlet)
    scrollDirectionIndexOutlet->selectItemAtIndex(settingFlag(settings, kDaemonKeyScrollDirectionNatural) ? 1 : 0);
  setCheckbox(swapButtonsOutlet, settingInteger(settings, kDaemonKeySecondaryClickValue) == 4);
  updateSwapButtonsImage();
  setSlider(trackingSpeedOutlet, pointerSpeedInForce(settings));
}

plist::Dictionary AppButtonMousePage::collectSettings(const std::string&) {
  dictPreferences.set(kDaemonKeyScrollDirectionNatural,
                      plist::Value(scrollDirectionIndexOutlet && scrollDirectionIndexOutlet->selectedIndex() == 1));
  // An unticked box writes 5 whatever was received: a stored 3 comes back as 5.
  dictPreferences.set(kDaemonKeySecondaryClickValue, plist::Value(checkboxOn(swapButtonsOutlet) ? 4 : 5));
  if (trackingSpeedOutlet) dictPreferences.set(kDaemonKeyTrackingSpeed, plist::Value(trackingSpeedOutlet->value()));
  return dictPreferences;
}

void AppButtonMousePage::viewDidSlideOffScreen() {
  MousePage::viewDidSlideOffScreen();
  if (catalogueRow().name == kKeepsItsTab) return;
  if (buttonRowViewOutlet) buttonRowViewOutlet->selectButtonWithIndex(0);
}

}  // namespace prefpane::mousepages
