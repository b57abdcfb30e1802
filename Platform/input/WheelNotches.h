#pragma once
// The low-resolution wheel notches of a run of high-resolution scroll values, as the
// kernel's own devices report them: one notch for each 120 units accumulated, the rest kept
// for the next value of the same direction (a reversal drops it).

#include <cstdint>

namespace input {

class WheelNotches {
 public:
  static constexpr int32_t kHiResPerNotch = 120;

  // The whole notches that `hiRes` completes.
  int32_t add(int32_t hiRes) {
    if ((hiRes > 0 && remainder_ < 0) || (hiRes < 0 && remainder_ > 0)) remainder_ = 0;
    remainder_ += hiRes;
    const int32_t notches = remainder_ / kHiResPerNotch;
    remainder_ -= notches * kHiResPerNotch;
    return notches;
  }
  int32_t remainder() const { return remainder_; }

 private:
  int32_t remainder_ = 0;
};

}  // namespace input
