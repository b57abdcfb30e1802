#include "Mac/Daemon/touch/GestureSettingTables.h"

#include <cmath>
#include <iterator>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"

namespace touch {
namespace {

constexpr double kDoubleClickIntervals[] = {5.0, 3.0, 2.0, 1.8, 1.7, 1.4, 1.1, 0.8, 0.5, 0.2, 0.15};

constexpr ScrollSpeedRow kScrollSpeeds[] = {
    {0.0, 0.125, 0.0},          {0.125, 0.3, 0.0},          {0.3125, 0.75, 1.0 / 6000}, {0.5, 1.0, 1.0 / 6000},
    {0.6875, 1.5, 1.0 / 3000}, {0.875, 2.0, 1.0 / 3000}, {1.0, 3.0, 0.0005},         {1.7, 4.5, 0.0005},
};
constexpr ScrollSpeedRow kOtherScrollSpeed = {0.3125, 0.75, 1.0 / 6000};

}  // namespace

int64_t doubleClickTick(int64_t setting) { return std::llround(setting * 10 / 100.0); }

double doubleClickInterval(int64_t tick) {
  if (tick < 0 || tick >= static_cast<int64_t>(std::size(kDoubleClickIntervals))) return 0.5;
  return kDoubleClickIntervals[tick];
}

int64_t scrollingSpeedTick(int64_t setting) { return std::llround(setting * 7 / 100.0); }

const ScrollSpeedRow& scrollingSpeedRow(int64_t tick) {
  if (tick < 0 || tick >= static_cast<int64_t>(std::size(kScrollSpeeds))) return kOtherScrollSpeed;
  return kScrollSpeeds[tick];
}

const ScrollSpeedRow& scrollingSpeedForSetting(const char* tag, int64_t setting, bool mouse) {
  const int64_t tick = scrollingSpeedTick(setting);
  const ScrollSpeedRow& row = scrollingSpeedRow(tick);
  corv::trace(tag, 3, "Scrolling speed is %d/100 = tick %d of 8 = speed %g", static_cast<int>(setting),
              static_cast<int>(tick + 1), mouse ? row.mouseSpeed : row.trackpadSpeed);
  return row;
}

double QBGestureDevice::convertDoubleClickSpeed(int64_t setting) {
  const int64_t tick = doubleClickTick(setting);
  const double interval = doubleClickInterval(tick);
  corv::trace("QBGestureDevice", 3, "Double click speed is %d/100 = tick %d of 11 = speed %g",
              static_cast<int>(setting), static_cast<int>(tick + 1), interval);
  return interval;
}

}  // namespace touch
