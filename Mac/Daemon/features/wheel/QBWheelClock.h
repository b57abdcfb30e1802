#pragma once
// The clock the wheel handler and its filters read: up time in nanoseconds, a monotonic
// clock, so neither the time of posts, the disturbance filter's times nor the
// hysteresis's relaxation jumps when the wall clock is set. The wheel services hand it to
// their handlers, which hand it to their filters: the agent's composition names the
// system's up time (SystemWheelClock); a test hands a clock it moves itself.

#include <cstdint>

class QBWheelClock {
 public:
  virtual ~QBWheelClock() = default;

  virtual std::uint64_t upTimeInNanoSeconds() const = 0;
  double upTimeInSeconds() const { return static_cast<double>(upTimeInNanoSeconds()) / 1e9; }
};

// The system's up time.
class SystemWheelClock final : public QBWheelClock {
 public:
  std::uint64_t upTimeInNanoSeconds() const override;
};
