#pragma once
// The guided tours' reach of the agent through the window's agent link: each call goes to
// the proxy the link holds at that moment (none while the agent cannot be reached).
//
// Main thread.

#include <memory>

#include "Mac/PreferencePane/Onboarding/Tours/TourAgent.h"

namespace prefpane {

// The window's agent link (QBUIDaemonInterface::sharedInstance()).
class DaemonProxyTourAgent final : public onboarder::tours::TourAgent {
 public:
  std::shared_ptr<onboarder::tours::TourAgentCalls> daemonProxy() override;
};

}  // namespace prefpane
