#pragma once
// The sign-in onboarding's presenter as the pane library makes it: the web presenter over
// the window's resources, only when the sign-in onboarding's package is there (no web view
// is made without one).

#include <memory>

#include "Platform/runloop/RunLoop.h"

namespace corv {
class QBAnalytics;
}
namespace corv::ui {
class SystemLinks;
}

namespace onboarder {
class QBOnboarderCore;
}

namespace prefpane {

class PaneResources;

// The pane library hands it to the window, whose account controller makes its presenter
// with it; the presenter shows the package of `resources` and reports its openings and ends
// to `analytics` (null: nowhere); it deciphers with the key of `resources`, chooses its
// texts for their locale and runs on `loop`.
std::unique_ptr<onboarder::QBOnboarderCore> makeSignInOnboarder(runloop::RunLoop& loop, const PaneResources& resources,
                                                                const corv::ui::SystemLinks& links,
                                                                corv::QBAnalytics* analytics);

}  // namespace prefpane
