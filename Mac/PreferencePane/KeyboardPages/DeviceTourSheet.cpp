/*
 * Sets a tour sheet's text while constructing it; start state and profiles keep their defaults
 * until the setters change them.
 */
#include "Mac/PreferencePane/KeyboardPages/DeviceTourSheet.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::keyboardpages {

DeviceTourSheet::DeviceTourSheet(const PaneResources& resources, std::uint32_t modelId, std::uint32_t extendedModelId,
                                 std::int32_t deviceType)
    : OnboardingViewController(resources), modelId_(modelId), extendedModelId_(extendedModelId) {
  // Type 3 gives the mouse text; an unlisted type such as 4 gets the general one.
  setNotificationText(paneLocalizedString(resources, tourTextKey(deviceType)));
}

}  // namespace prefpane::keyboardpages
