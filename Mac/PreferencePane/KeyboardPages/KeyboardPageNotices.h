#pragma once
// What the keyboard pages show besides their controls: the new-software notice sheet
// their information button asks for, and the device's guided tour (DeviceTourSheet.h).

#include <memory>

#include "Mac/PreferencePane/KeyboardPages/DeviceTourSheet.h"
#include "Mac/PreferencePane/Onboarding/OnboardingViewController.h"
#include "Platform/plist/Value.h"

namespace prefpane {
class DeviceViewController;
}

namespace prefpane::keyboardpages {

// Queues the page's device tour through the window's notice queue: the family's guided tour
// where the window has one for the device, else the tour sheet; null without a window.
std::shared_ptr<OnboardingViewController> showOnboardingFor(DeviceViewController& page,
                                                            int state = DeviceTourSheet::kStateStart,
                                                            plist::Array profiles = {});
// The page's tour on its application search with `profiles` preselected, in place of a
// tour that is showing (whatever its state).
void showApplicationSearchTourFor(DeviceViewController& page, const plist::Array& profiles);
// The family's tour: the onboarding host's presentation of the device where the window has
// the host (none when the device has no presentation), else the tour sheet.
void showDeviceTourFor(DeviceViewController& page);

// The device's tour once per device, as a page slides on: when `onboardingOpened` is set
// (the agent's "onboardingOpened" as the page last read it), nothing but, `withNotice`, the
// new-software notice; with `withNotice` and the successor's support notice up, that notice
// and the tour waits for a later showing; otherwise the flag is set and stored in the agent
// and the tour opens (showDeviceTourFor).
void offerDeviceTourOnce(DeviceViewController& page, bool& onboardingOpened, bool withNotice);

// On a later turn, the window's new-software notice for the page with the campaign's texts
// and picture; the page is held weakly across the turn and its outcome only logged.
void showNewSoftwareNoticeSheetFor(DeviceViewController& page, const char* tag);

}  // namespace prefpane::keyboardpages
