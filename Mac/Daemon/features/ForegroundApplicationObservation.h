#pragma once
// One feature implementation's subscription to the application in front: it starts the
// agent's watch when nobody has, subscribes once, and ends the subscription on request or
// when it goes.

#include <cstdint>
#include <memory>

#include "Mac/Daemon/features/ForegroundApplicationWatch.h"

class ForegroundApplicationObservation {
 public:
  // Starts `watch` when it is not running and subscribes `observer`. Returns false, and
  // changes nothing, when the watch runs and this already observes. `tag` and `modelId`
  // name the implementation in the trace.
  bool observe(ForegroundApplicationWatch& watch, const char* tag, std::uint32_t modelId,
               ForegroundApplicationWatch::ApplicationObserver observer);
  // Ends the subscription; false when there was none.
  bool stop(const char* tag);
  bool observing() const { return observing_; }

 private:
  std::shared_ptr<void> token_;
  bool observing_ = false;
};
