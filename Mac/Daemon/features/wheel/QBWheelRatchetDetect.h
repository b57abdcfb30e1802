#pragma once
// Follows a ratcheted wheel's position inside one ratchet (0 is the valley, the detent's
// rest position) and reports movement in whole ratchets, in counts. A movement counts as
// a ratchet once it passes half a ratchet from the valley.

class QBWheelRatchetDetect {
 public:
  // Time without a report after which the wheel is taken to rest in a valley.
  static constexpr double kRestSeconds = 2.0;

  void setWheelMultiplier(int multiplier);
  void reset();
  void timeSinceLastReport(double seconds);
  // The whole ratchets (in counts) that `delta` completes.
  int ratchetSteps(int delta);

  int position() const { return ratchetPos_; }

 private:
  int multiplier_ = 1;
  int ratchetPos_ = 0;
};
