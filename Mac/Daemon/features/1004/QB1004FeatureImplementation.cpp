/*
 * Turns battery readings into stored state, state machine events, listener calls and analytics. A
 * reading comes either from onConnected(), which asks the device once, or from the report
 * callback, and both end in applyBatteryStatus(). The callback counts its reports, and
 * onConnected() compares that count around its second request so that an older reading does not
 * replace a newer report.
 */
#include "Mac/Daemon/features/1004/QB1004FeatureImplementation.h"

#include <map>

namespace {
using Battery = vurov::IIFeature1004UnifiedBattery;

// A value missing from the table yields the caller's fallback, so an unlisted code still gives a
// text.
const char* textOf(const std::map<int, const char*>& table, int value, const char* other) {
  auto found = table.find(value);
  return found == table.end() ? other : found->second;
}

const std::map<int, const char*> kLevelTexts{{0, "Critical"}, {1, "Low"}, {2, "Good"}, {3, "Full"}};
const std::map<int, const char*> kChargingTexts{{0, "discharging"},           {1, "charging"},
                                                {2, "charging at slow rate"}, {3, "charge complete"},
                                                {4, "charge error"},          {5, "wireless charging"}};
// 0 has no entry on purpose of the lookup: it falls through to the "no power" text given by the
// caller.
const std::map<int, const char*> kPowerTexts{{1, "wired"}, {2, "wireless"}};
}  // namespace

const std::vector<std::uint32_t>& QB1004FeatureImplementation::familyModels() {
  static const std::vector<std::uint32_t> models{0x2B369, 0x2B36E, 0x2B36A};
  return models;
}

void QB1004FeatureImplementation::onConnected(bool settingsRetained) {
  corv::trace(kClassName, 3, "onConnected(settings retained = %d)", settingsRetained ? 1 : 0);
  // Subscribing comes before the first request, so reports arriving during the requests are heard.
  // If it fails, nothing is read.
  if (!subscribeListener()) return;
  unsigned stateOfCharge = 0;
  auto level = static_cast<Battery::BatteryLevel>(kUnsetBatteryLevel);
  Battery::ChargingStatus charging = 0;
  Battery::ExternalPowerStatus power = 0;
  if (!feature()->GetStatus(&stateOfCharge, &level, &charging, &power)) {
    corv::trace(kClassName, 0, "QB1004FeatureImplementation: model Id = 0x%08x, error getting battery status from device!",
                featureDevice().modelId());
    return;
  }
  // The wait below gives the loop back: a report the device sends meanwhile is newer than
  // this reading and stands.
  const unsigned reportsBeforeWait = reportsHeard();
  Battery::SupportedLevels levels = 0;
  Battery::Capabilities capabilities = 0;
  // A failed capabilities request leaves the earlier number of levels in place and does not stop
  // the status from being applied.
  if (feature()->GetCapabilities(&levels, &capabilities)) lastNumberLevels_ = levels;
  if (reportsHeard() != reportsBeforeWait) {
    corv::trace(kClassName, 3, "-- a battery report came while reading the capabilities: the status read before is older");
    return;
  }
  applyBatteryStatus(stateOfCharge, static_cast<int>(level), static_cast<int>(charging), static_cast<int>(power));
}

void QB1004FeatureImplementation::onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned stateOfCharge,
                                                                                              int level,
                                                                                              int chargingStatus,
                                                                                              int externalPower) {
  // Without this count, onConnected() could not tell that a report came during its wait and would
  // apply its older reading over it.
  countReport();
  applyBatteryStatus(stateOfCharge, level, chargingStatus, externalPower);
}

void QB1004FeatureImplementation::applyBatteryStatus(unsigned stateOfCharge, int level, int chargingStatus,
                                                     int externalPower) {
  // The names mislead: lastBatteryLevel_ holds the state of charge, and lastBatteryState_ the
  // discrete level.
  lastBatteryLevel_ = static_cast<int>(stateOfCharge);
  lastBatteryState_ = level;
  // Statuses 0, 2, 3 and 4 do not count as charging here and leave the choice of event to the
  // level.
  const bool charging = chargingStatus == 1 || chargingStatus == 5;
  lastChargingStatus_ = charging;
  // Charging is tested first, so a critical level with status 1 raises the charging event and not
  // the low one. Low counts as good, and a level outside the known ones raises no event.
  if (charging)
    machine_.onChargingEvent();
  else if (level >= static_cast<int>(Battery::Low) && level <= static_cast<int>(Battery::Full))
    machine_.onGoodBatteryEvent();
  else if (level == static_cast<int>(Battery::Critical))
    machine_.onLowBatteryEvent();
  // Listeners are told after the fields and the machine are up to date.
  tellListeners([&](QB1004EventsProtocol& listener) {
    listener.onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(stateOfCharge, level, chargingStatus,
                                                                          externalPower);
  });
  sendBatteryChangeAnalyticsBatteryLevelChargingStatusExternalPowerStatus(stateOfCharge, level, chargingStatus,
                                                                          externalPower);
}

plist::Dictionary QB1004FeatureImplementation::batteryChangeAnalytics(unsigned stateOfCharge, int level,
                                                                      int chargingStatus, int externalPower) {
  // For example, 55, 2, 0, 1 gives "Good", 55, "discharging" and "wired". The state of charge
  // stays a number; the rest are texts.
  return plist::Dictionary{
      {"battery_level", plist::Value(std::string(textOf(kLevelTexts, level, "Unknown")))},
      {"discharge_level", plist::Value(static_cast<std::int64_t>(stateOfCharge))},
      {"battery_status", plist::Value(std::string(textOf(kChargingTexts, chargingStatus, " discharging")))},
      {"power_source", plist::Value(std::string(textOf(kPowerTexts, externalPower, "no power")))},
  };
}

void QB1004FeatureImplementation::sendBatteryChangeAnalyticsBatteryLevelChargingStatusExternalPowerStatus(
    unsigned stateOfCharge, int level, int chargingStatus, int externalPower) {
  featureDevice().featureServices().batteryChangeStatusForDeviceUnitDictionary(
      featureDevice().modelId(), featureDevice().unitId(),
      batteryChangeAnalytics(stateOfCharge, level, chargingStatus, externalPower));
}
