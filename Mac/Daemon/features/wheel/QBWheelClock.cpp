#include "Mac/Daemon/features/wheel/QBWheelClock.h"

#include <chrono>

#include "Mac/Common/OtherAdditions/SystemQueries.h"

namespace QBWheelClock {

namespace {
std::function<std::uint64_t()>& upTimeClock() {
  static std::function<std::uint64_t()> clock;
  return clock;
}
std::function<double()>& wallClock() {
  static std::function<double()> clock;
  return clock;
}
}  // namespace

std::uint64_t upTimeInNanoSeconds() { return upTimeClock() ? upTimeClock()() : corv::upTimeInNanoSeconds(); }

double secondsSince1970() {
  if (wallClock()) return wallClock()();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void setUpTime(std::function<std::uint64_t()> clock) { upTimeClock() = std::move(clock); }
void setWallClock(std::function<double()> clock) { wallClock() = std::move(clock); }

}  // namespace QBWheelClock
