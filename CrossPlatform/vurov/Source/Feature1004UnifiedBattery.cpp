#include "CrossPlatform/vurov/Source/Feature1004UnifiedBattery.h"

namespace vurov {
namespace {

using namespace feature_frame;
using Level = IIFeature1004UnifiedBattery::BatteryLevel;

constexpr size_t kCapabilityBytes = 2;
constexpr size_t kStatusBytes = 4;
constexpr int kStatusNotification = 0;
constexpr unsigned kNotifiedStatusMask = 0x07;

// The level of the lowest set bit of 0-3, or none.
bool levelOf(Byte bits, Level& level) {
  for (uint32_t bit = Level::Critical; bit <= Level::Full; ++bit) {
    if (bits & (1u << bit)) {
      level = static_cast<Level>(bit);
      return true;
    }
  }
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const IIFeature1004UnifiedBattery::BatteryLevel& level) {
  static constexpr const char* kNames[] = {"Critical", "Low", "Good", "Full"};
  const auto value = static_cast<uint32_t>(level);
  return out << (value < std::size(kNames) ? kNames[value] : "Unknown");
}

bool Feature1004UnifiedBattery::GetCapabilities(SupportedLevels* levels, Capabilities* capabilities) {
  std::vector<Byte> p;
  if (!request(*this, kGetCapabilities, {}, Cached::No, kCapabilityBytes, p)) return false;
  if (levels) *levels = p[0];
  if (capabilities) *capabilities = p[1];
  return true;
}

bool Feature1004UnifiedBattery::GetStatus(unsigned int* stateOfCharge, BatteryLevel* level, ChargingStatus* charging,
                                          ExternalPowerStatus* power) {
  std::vector<Byte> p;
  if (!request(*this, kGetStatus, {}, Cached::No, kStatusBytes, p)) return false;
  if (stateOfCharge) *stateOfCharge = p[0];
  if (level) levelOf(p[1], *level);  // no level bit: the caller's value stays
  if (charging) *charging = p[2];
  if (power) *power = p[3];
  return true;
}

bool Feature1004UnifiedBattery::ShowBatteryStatus() {
  std::vector<Byte> p;
  return request(*this, kShowBatteryStatus, {}, Cached::No, 0, p);
}

void Feature1004UnifiedBattery::onFeatureReport(int function, const std::vector<Byte>& payload) {
  if (function != kStatusNotification) return;
  if (payload.size() < kStatusBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const unsigned int soc = payload[0];
  Level level = Level::Full;
  levelOf(payload[1] & 0x07, level);  // bit 3 is not looked at: no lower bit means full
  const ChargingStatus charging = payload[2] & kNotifiedStatusMask;
  const ExternalPowerStatus power = payload[3] & kNotifiedStatusMask;
  Producer<BatteryStatus>::produce(
      [soc, level, charging, power](BatteryStatus* s) { s->onBatteryStatus(soc, level, charging, power); },
      "IFeature1004UnifiedBattery::BatteryStatus::onBatteryStatus");
}

VUROV_FEATURE_REGISTRATION(1004, IFeature1004UnifiedBattery, Feature1004UnifiedBattery)

}  // namespace vurov
