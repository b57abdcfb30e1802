#include "CrossPlatform/ssoutil/src/TimerClock.h"

namespace corv::ssoUtil {
namespace {

class SteadyTimerClock final : public TimerClock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                 time_point deadline) override {
    return condition.wait_until(lock, deadline) == std::cv_status::timeout;
  }
};

}  // namespace

TimerClock& TimerClock::steady() {
  static SteadyTimerClock clock;
  return clock;
}

}  // namespace corv::ssoUtil
