#pragma once
// The guided tours' reach of the agent through the window's agent link: each call goes to
// the proxy the link holds at that moment (none while the agent cannot be reached).
//
// Main thread.

#include <memory>

#include "Mac/PreferencePane/Onboarding/Tours/TourAgent.h"

namespace prefpane {

class QBUIDaemonInterface;

// Over the window's agent link, which outlives it.
class DaemonProxyTourAgent final : public onboarder::tours::TourAgent {
 public:
  explicit DaemonProxyTourAgent(QBUIDaemonInterface& link) : link_(link) {}
  std::shared_ptr<onboarder::tours::TourAgentCalls> daemonProxy() override;

 private:
  QBUIDaemonInterface& link_;
};

}  // namespace prefpane
