#pragma once
// Wheel services that keep what every handler over them posts, in order (in `posts`, or in
// the vector the test names), hold Shift and Option as the test says (not held unless it
// sets `shift`, `option`) and time the handlers by the clock the test names (else one of
// their own that stands still unless the test moves it). Header only: a test program that
// does not link the feature implementations can hand it in an action context.

#include <vector>

#include "Mac/Daemon/features/tests/ManualWheelClock.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"

namespace agent_testing {

class RecordingWheelServices final : public WheelServices {
 public:
  RecordingWheelServices() = default;
  // What the test names outlives the services.
  explicit RecordingWheelServices(std::vector<WheelScrollPost>& kept) : kept_(&kept) {}
  RecordingWheelServices(std::vector<WheelScrollPost>& kept, const QBWheelClock& clock)
      : kept_(&kept), clock_(&clock) {}
  RecordingWheelServices(const RecordingWheelServices&) = delete;
  RecordingWheelServices& operator=(const RecordingWheelServices&) = delete;

  WheelScrollSink newScrollOutput() override {
    return [kept = kept_](const WheelScrollPost& post) { kept->push_back(post); };
  }
  bool shiftHeld() override { return shift; }
  bool optionHeld() override { return option; }
  const QBWheelClock& clock() const override { return *clock_; }

  std::vector<WheelScrollPost> posts;
  bool shift = false;
  bool option = false;
  ManualWheelClock ownClock;

 private:
  std::vector<WheelScrollPost>* kept_ = &posts;
  const QBWheelClock* clock_ = &ownClock;
};

}  // namespace agent_testing
