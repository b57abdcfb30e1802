#include "CrossPlatform/vurov/Source/Feature1000BatteryUnifiedLeveStatus.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1000BatteryUnifiedLeveStatus";
constexpr size_t kLevelBytes = 3;
constexpr size_t kCapabilityBytes = 5;

template <class T>
void store(T* out, unsigned value) {
  if (out) *out = static_cast<T>(value);
}

}  // namespace

bool Feature1000BatteryUnifiedLeveStatus::GetBatteryLevelStatus(short* level, short* next, short* status) {
  std::vector<Byte> p;
  if (!request(*this, kGetBatteryLevelStatus, {}, Cached::No, kLevelBytes, p)) return false;
  store(level, p[0]);
  store(next, p[1]);
  store(status, p[2]);
  VUROV_TRACE(kTag, 2,
              "Feature1000BatteryUnifiedLeveStatus::GetBatteryLevelStatus(*BatteryDischargeLevel = %d, "
              "*BatteryDischargeNextLevel = %d, *BatteryStatus = %d)",
              p[0], p[1], p[2]);
  return true;
}

bool Feature1000BatteryUnifiedLeveStatus::GetBatteryCapability(short* levels, short* flags, unsigned int* life,
                                                               unsigned int* critical) {
  std::vector<Byte> p;
  if (!request(*this, kGetBatteryCapability, {}, Cached::Yes, kCapabilityBytes, p)) return false;
  store(levels, p[0]);
  store(flags, p[1]);
  store(life, be16(p, 2));
  store(critical, p[4]);
  VUROV_TRACE(kTag, 2,
              "Feature1000BatteryUnifiedLeveStatus::GetBatteryCapability(*NumberOfLevels = %d, *Flags = %d, "
              "*NominalBatteryLife = %d, *BatteryCriticalLevel = %d)",
              p[0], p[1], be16(p, 2), p[4]);
  return true;
}

void Feature1000BatteryUnifiedLeveStatus::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  if (payload.size() < kLevelBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const short level = payload[0], next = payload[1], status = payload[2];
  Producer<Report>::produce([level, next, status](Report* s) { s->onBatteryLevelStatus(level, next, status); },
                            "Feature1000BatteryUnifiedLeveStatus::Report::onBatteryLevelStatus");
}

VUROV_FEATURE_REGISTRATION(1000, IFeature1000BatteryUnifiedLevelStatus, Feature1000BatteryUnifiedLeveStatus)

}  // namespace vurov
