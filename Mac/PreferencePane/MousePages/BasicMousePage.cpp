/*
 * Moves settings between the page's controls and its working copy, and places the hotspot and swap
 * picture for two controller families. fillControls replaces dictPreferences with what was
 * received, and collectSettings overwrites the keys that have controls and returns the whole
 * dictionary. One catalogue row also maps smooth scrolling, and that same test decides whether the
 * secondary image stands at the side.
 */
#include "Mac/PreferencePane/MousePages/BasicMousePage.h"

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/PreferencePane/Pages/QBGestureSync2.h"

namespace prefpane::mousepages {

namespace {
constexpr const char* kSmoothScrollingPage = "XX_4406dCTRL";
}

bool BasicMousePage::mapsSmoothScrolling() const { return catalogueRow().name == kSmoothScrollingPage; }

bool BasicMousePage::showsSecondaryImageAtSide() const { return mapsSmoothScrolling(); }

// A tag without a control gives 0, so callers have to take 0 as "none" and not as a control id.
std::int32_t BasicMousePage::controlAt(std::int64_t tag) const {
  const auto it = dictHotspotTagToControlID.find(tag);
  return it == dictHotspotTagToControlID.end() ? 0 : static_cast<std::int32_t>(it->second);
}

void BasicMousePage::awakeFromNib() {
  MousePage::awakeFromNib();
  if (catalogueRow().isKindOf("XX_4054Controller")) setConstraints({324, 211, 272, 271});
  if (catalogueRow().isKindOf("XX_44057Controller")) setConstraints({366, 160, 241, 271});
}

// The constants are kept even when the page has no hotspot or picture to move. Every hotspot goes
// to the same point, so this suits only pages with a single one.
void BasicMousePage::setConstraints(HotspotConstraints constraints) {
  constraints_ = constraints;
  for (std::int64_t tag : hotspotTags())
    if (CorvaneHotspotProtocol* spot = findHotspotWithTag(tag)) spot->move(constraints.leadingToHotspot, constraints.topToHotspot);
  if (buttonSwappedImage) buttonSwappedImage->move(constraints.leadingToSwapButtonsImage, constraints.topToSwapButtonsImage);
}

bool BasicMousePage::scrollDirectionState() const {
  return scrollDirectionIndexOutlet && scrollDirectionIndexOutlet->selectedIndex() == 1;
}

void BasicMousePage::fillControls(const plist::Dictionary& settings, const std::string&) {
  dictPreferences = settings;
  if (scrollDirectionIndexOutlet)
    scrollDirectionIndexOutlet->selectItemAtIndex(settingFlag(settings, kDaemonKeyScrollDirectionNatural) ? 1 : 0);
  setSlider(trackingSpeedOutlet, pointerSpeedInForce(settings));
  // On exactly when one of the two swaps holds: the device's (4) or the system's.
  const bool deviceSwapped = settingInteger(settings, kDaemonKeySecondaryClickValue) == 4;
  // The box is an exclusive or: device value 4 with system swap 1 compares true with true and
  // shows off, while 5 with 1 shows on.
  const bool systemSwapped = QBGestureSync2::SettingSwapLeftRightButton(shell()) == 1;
  setCheckbox(swapButtonsOutlet, deviceSwapped != systemSwapped);
  setSlider(scrollingSpeedOutlet, settingInteger(settings, kDaemonKeyScrollingSpeed));
  // The popup's first item means on: a set flag selects index 0, and collectSettings reads index 0
  // back as true.
  if (mapsSmoothScrolling() && smoothScrollingPopupOutlet)
    smoothScrollingPopupOutlet->selectItemAtIndex(settingFlag(settings, kDaemonKeySmoothScrolling) ? 0 : 1);
  updateSwapButtonsImage();
}

plist::Dictionary BasicMousePage::collectSettings(const std::string&) {
  // A missing slider leaves the received speed in the working copy.
  if (scrollingSpeedOutlet) dictPreferences.set(kDaemonKeyScrollingSpeed, plist::Value(scrollingSpeedOutlet->value()));
  if (trackingSpeedOutlet) dictPreferences.set(kDaemonKeyTrackingSpeed, plist::Value(trackingSpeedOutlet->value()));
  dictPreferences.set(kDaemonKeyScrollDirectionNatural, plist::Value(scrollDirectionState()));
  dictPreferences.set(kDaemonKeySecondaryClickValue, plist::Value(secondaryClickValue()));
  if (mapsSmoothScrolling())
    dictPreferences.set(kDaemonKeySmoothScrolling,
                        plist::Value(smoothScrollingPopupOutlet && smoothScrollingPopupOutlet->selectedIndex() == 0));
  return dictPreferences;
}

// The label of the hotspot still under the pointer is shown again before the base class handles
// the close.
void BasicMousePage::requestPopupClose(std::int32_t reason) {
  if (currentlyHoveredHotspot && currentlyHoveredHotspot->hovering() && currentlyHoveredHotspot->HotspotTag)
    showLabelTextFieldForHotspotTagShow(*currentlyHoveredHotspot->HotspotTag, true);
  MousePage::requestPopupClose(reason);
}

}  // namespace prefpane::mousepages
