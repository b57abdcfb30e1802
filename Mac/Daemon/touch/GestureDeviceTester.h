#pragma once
// The gesture tester of a device (replays gesture logs through it); the tester implements
// it. A device without one is never replayed.
namespace touch {

class GestureDeviceTester {
 public:
  virtual ~GestureDeviceTester() = default;
};

}  // namespace touch
