/*
 * Turns battery readings and reports into stored values, notice-machine events and listener calls.
 * A connection reads status and capabilities, while a report arrives with its values; both end in
 * applyBatteryStatus(). The report counter decides between them when a report overtakes a reading
 * in progress.
 */
#include "Mac/Daemon/features/QB1000FeatureImplementation.h"

namespace {
// The device's critical level counts only with this capability flag and more levels than this.
constexpr short kCriticalLevelFlag = 0x02;
constexpr short kMostLevelsWithoutOwnCriticalLevel = 9;
}  // namespace

const std::vector<std::uint32_t>& QB1000FeatureImplementation::familyModels() {
  static const std::vector<std::uint32_t> models{0x6B35B, 0x6B361, 0x2B363, 0x2B36A};
  return models;
}

void QB1000FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kClassName, 3, "onConnected(settings retained = %d)", settingsRetained ? 1 : 0);
  if (!subscribeListener()) return;
  short level = 0, nextLevel = 0, status = 0;
  if (!feature()->GetBatteryLevelStatus(&level, &nextLevel, &status)) {
    corv::trace(kClassName, 0, "QB1000FeatureImplementation: model Id = 0x%08x, error getting battery status from device!",
                featureDevice().modelId());
    return;
  }
  // The wait below gives the loop back: a report the device sends meanwhile is newer than
  // this reading and stands.
  const unsigned reportsBeforeWait = reportsHeard();
  short levels = 0, flags = 0;
  // Starts from the previous value; if the capability read fails, lastCriticalLevel_ keeps that
  // value, which is 0 until a first read succeeds.
  unsigned life = 0, critical = lastCriticalLevel_;
  if (feature()->GetBatteryCapability(&levels, &flags, &life, &critical)) {
    lastNumberLevels_ = levels;
    lastCriticalLevel_ = critical;
    // With the flag set, 10 levels keep the device's own critical level, while 9 levels fall back
    // to kDefaultCriticalLevel.
    if (!(flags & kCriticalLevelFlag) || levels <= kMostLevelsWithoutOwnCriticalLevel)
      lastCriticalLevel_ = kDefaultCriticalLevel;
  }
  if (reportsHeard() != reportsBeforeWait) {
    corv::trace(kClassName, 3, "-- a battery report came while reading the capabilities: the status read before is older");
    return;
  }
  applyBatteryStatus(level, nextLevel, status);
}

void QB1000FeatureImplementation::onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short level,
                                                                                            short nextLevel,
                                                                                            short status) {
  // Counted before it is applied, so that an onConnected() still waiting sees the change and drops
  // its older status.
  countReport();
  applyBatteryStatus(level, nextLevel, status);
}

void QB1000FeatureImplementation::applyBatteryStatus(short level, short nextLevel, short status) {
  lastBatteryLevel_ = level;
  // Bit 0x02 is masked out before the comparison, so status 1 and 3 count as charging, and 0, 2
  // and 4 do not.
  const bool charging = (status & ~0x02) == 1;
  lastChargingStatus_ = charging;
  // Charging is tested first, so a low level on the charger raises no low-battery event.
  // Otherwise, with a critical level of 10, level 11 is good and 10 is low.
  if (charging)
    machine_.onChargingEvent();
  else if (static_cast<long>(lastCriticalLevel_) < level)
    machine_.onGoodBatteryEvent();
  else
    machine_.onLowBatteryEvent();
  // Listeners come last, so one that reads this object back finds the new level and charging
  // state.
  tellListeners([&](QB1000EventsProtocol& listener) {
    listener.onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(level, nextLevel, status);
  });
}
