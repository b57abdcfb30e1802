#pragma once
// Wheel services that keep what every handler over them posts, in order (in `posts`, or in
// the vector the test names), and hold Shift and Option as the test says (not held unless it
// sets `shift`, `option`). Header only: a test program that does not link the feature implementations can
// hand it in an action context.

#include <vector>

#include "Mac/Daemon/features/wheel/WheelServices.h"

namespace agent_testing {

class RecordingWheelServices final : public WheelServices {
 public:
  RecordingWheelServices() = default;
  explicit RecordingWheelServices(std::vector<WheelScrollPost>& kept) : kept_(&kept) {}

  WheelScrollSink newScrollOutput() override {
    return [kept = kept_](const WheelScrollPost& post) { kept->push_back(post); };
  }
  bool shiftHeld() override { return shift; }
  bool optionHeld() override { return option; }

  std::vector<WheelScrollPost> posts;
  bool shift = false;
  bool option = false;

 private:
  std::vector<WheelScrollPost>* kept_ = &posts;
};

}  // namespace agent_testing
