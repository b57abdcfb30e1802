#pragma once
// What the settings window hands a guided tour: its agent link, the onboarding host over
// the pane's resources, the window's analytics, the window (devices, scale, the popup, its modal
// queue, the account service), xdg-open and syslog(3). The pane library makes them from the
// window, its link and its analytics and gives the maker to the tours' install
// (Onboarding/GuidedTourInstall); a service that asks the window does nothing, or answers
// none, once the window has begun to go.

#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"

namespace corv {
class QBAnalytics;
}

namespace prefpane {

class PageShell;
class PaneResources;
class QBUIDaemonInterface;

// The window's icons of the catalogue: an image file, the desktop entry of the program, the
// picture "questionMark" of the pane's resources.
onboarder::tours::TourIconSource windowTourIcons(const PaneResources& resources);
// The services that need no window: the pictures and texts of `resources` (which outlive
// the services), the icons, the usage events sent to `analytics` (null: none are sent),
// xdg-open, syslog(3), the background pool; the main loop.
onboarder::tours::TourServices paneTourServices(const PaneResources& resources, corv::QBAnalytics* analytics);
// Those and the window's own, its agent reached through `link`; both outlive the services'
// maker (the window's liveness guards what a tour asks after the window has begun to go).
onboarder::tours::TourServices windowTourServices(PageShell& window, QBUIDaemonInterface& link,
                                                  const PaneResources& resources, corv::QBAnalytics* analytics);

}  // namespace prefpane
