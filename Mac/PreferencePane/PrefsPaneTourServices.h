#pragma once
// What the settings window hands a guided tour: its agent link, the onboarding host over
// the pane's resources, the shared analytics, the pane (devices, scale, the popup, its modal
// queue, the account service), xdg-open and syslog(3). The shell makes them and gives the
// maker to the tours' install (Onboarding/GuidedTourInstall); each service asks for the pane
// when it runs and does nothing, or answers none, while there is no pane.

#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"

namespace prefpane {

// The window's icons of the catalogue: an image file, the desktop entry of the program, the
// pane's picture "questionMark".
onboarder::tours::TourIconSource windowTourIcons();
onboarder::tours::TourServices windowTourServices();

}  // namespace prefpane
