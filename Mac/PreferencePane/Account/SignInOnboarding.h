#pragma once
// The sign-in onboarding's presenter as the pane library makes it: the web presenter over
// the window's resources, only when the sign-in onboarding's package is there (no web view
// is made without one).

#include <memory>

#include "Platform/runloop/RunLoop.h"

namespace onboarder {
class QBOnboarderCore;
}

namespace prefpane {

std::unique_ptr<onboarder::QBOnboarderCore> makeSignInOnboarder(runloop::RunLoop& loop);
// Makes the account controllers use it (the pane library, at its start).
void installSignInOnboarding();

}  // namespace prefpane
