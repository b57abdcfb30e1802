#pragma once
// Puts the device tours in the pages' hands: while installed, a keyboard page of a family
// with a tour, and the window's plug-in request for the dial keyboard, open that family's
// tour with the services `services` makes for it (the window's, windowTourServices).

#include <functional>

#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"

namespace prefpane {

void installGuidedTours(std::function<onboarder::tours::TourServices()> services);
void uninstallGuidedTours();

}  // namespace prefpane
