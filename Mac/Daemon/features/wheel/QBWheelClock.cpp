#include "Mac/Daemon/features/wheel/QBWheelClock.h"

#include "Mac/Common/OtherAdditions/SystemQueries.h"

namespace QBWheelClock {

namespace {
std::function<std::uint64_t()>& upTimeClock() {
  static std::function<std::uint64_t()> clock;
  return clock;
}
}  // namespace

std::uint64_t upTimeInNanoSeconds() { return upTimeClock() ? upTimeClock()() : corv::upTimeInNanoSeconds(); }

double upTimeInSeconds() { return static_cast<double>(upTimeInNanoSeconds()) / 1e9; }

void setUpTime(std::function<std::uint64_t()> clock) { upTimeClock() = std::move(clock); }

}  // namespace QBWheelClock
