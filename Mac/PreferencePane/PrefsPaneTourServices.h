#pragma once
// What the settings window hands a guided tour: its agent link, the onboarding host over
// the pane's resources, the window's analytics, the window (devices, scale, the popup, its modal
// queue, the account service), its link opener and syslog(3). The pane library makes them from the
// window, its link and its analytics and makes the families' tours with them
// (guidedToursWith), which it hands the window; a service that asks the window does nothing, or answers
// none, once the window has begun to go.

#include <functional>

#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourServices.h"
#include "Mac/PreferencePane/Pages/GuidedTourMaker.h"

namespace corv {
class QBAnalytics;
}
namespace corv::ui {
class SystemLinks;
}

namespace prefpane {

class PageShell;
class PaneResources;
class QBUIDaemonInterface;

// The window's icons of the catalogue: an image file, the desktop entry of the program, the
// picture "questionMark" of the pane's resources.
onboarder::tours::TourIconSource windowTourIcons(const PaneResources& resources);
// The services that need no window: the pictures and texts of `resources`, the links
// opened with `links`, the loop `loop` (all three outlive the services), the controls'
// texts `controlTexts`, the icons, the usage events sent to `analytics` (null: none are
// sent), syslog(3), the background pool.
onboarder::tours::TourServices paneTourServices(const PaneResources& resources, corv::QBAnalytics* analytics,
                                                const corv::ui::SystemLinks& links, runloop::RunLoop& loop,
                                                std::shared_ptr<const corv::ui::UIStrings> controlTexts);
// Those and the window's own, its agent reached through `link` and its links opened with the
// window's opener; both outlive the services' maker (the window's liveness guards what a tour asks after the window has begun to go).
onboarder::tours::TourServices windowTourServices(PageShell& window, QBUIDaemonInterface& link,
                                                  const PaneResources& resources, corv::QBAnalytics* analytics);
// The families' guided tours, each made with the services `services` makes for it: the
// maker the keyboard pages open their family's tour with, and the window the dial
// keyboard's tour on its application scan (product id, unit, variant 0, the scan's state).
GuidedTourMaker guidedToursWith(std::function<onboarder::tours::TourServices()> services);

}  // namespace prefpane
