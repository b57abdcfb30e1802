#pragma once
// The guided tour of the newest mouse pages: when a page slides on, the device's tour
// opens at its beginning the first time (the agent's "onBoardingHasRun" unset), unless a
// tour is showing or waiting already, or the successor-product notice is up (on the pages
// that check it); once the tour has run, the new-software notice shows instead (where the
// page shows it). The tour button opens it again, unless one is showing. Main thread.

#include <memory>
#include <string>

class QObject;
class QWidget;

namespace prefpane {
class DeviceViewController;
class PMouseSharedBaseController;
class QBDaemonProxy;
}

namespace prefpane::mousepages {

// How one page goes about its tour.
struct MousePageTourRules {
  const char* className;
  const char* logPrefix;
  bool showsNewSoftwareNotice;
  bool checksSuccessorNotice;
};

class MousePageTour {
 public:
  // The rules of `className`; null for a page without this tour.
  static const MousePageTourRules* rulesFor(const std::string& className);
  // `agent`: the page's agent proxy (null: unreachable, the tour is offered).
  static void decideOnSlideOn(DeviceViewController& page, const MousePageTourRules& rules,
                              const std::shared_ptr<QBDaemonProxy>& agent);
  // `byTheUser`: the tour button was clicked (recorded); false: a call from code.
  static void showClicked(DeviceViewController& page, bool byTheUser);
  // The page's feature-tour button on its view, in the page's button row left of RESTORE
  // DEFAULTS: a click opens the tour again however often it was closed. The page shows it
  // on every tab but the cross-computer one.
  // `anchor`: the page's life, which ends the click's connection.
  static void addFeatureTourButton(PMouseSharedBaseController& page, QWidget& view, QObject& anchor);
};

}  // namespace prefpane::mousepages
