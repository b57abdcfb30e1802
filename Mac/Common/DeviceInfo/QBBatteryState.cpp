/*
 * Lets a battery reading in only when all its parts are in range, and otherwise marks the level
 * and percent unknown.
 */
#include "Mac/Common/DeviceInfo/QBBatteryState.h"

#include "Mac/Common/OtherAdditions/Trace.h"

void QBBatteryState::update(std::optional<double> date, std::int64_t level, std::int64_t percent, bool charging) {
  // Cleared first so that a refused reading does not keep the date of the one before.
  timestamp.reset();
  if (date && level >= 0 && level <= maxLevel && maxLevel != 0 && percent >= 1 && percent <= 100) {
    chargeAsLevel = level;
    chargeAsPercent = percent;
    timestamp = date;
  } else {
    setUnknown();
  }
  isCharging = charging;
}

void QBBatteryState::debugBattLevel(const char* label) const {
  corv::trace("QBBatteryState", 3, "debugBattLevel %s level is percent=%d level=%d ischarging=%d", label,
              static_cast<int>(chargeAsPercent), static_cast<int>(chargeAsLevel), isCharging ? 1 : 0);
}
