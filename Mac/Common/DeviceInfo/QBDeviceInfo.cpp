/*
 * Keeps one device's name, connection and battery state and works out when the UI must be told of
 * a change. Battery reports are turned into new readings and passed to batterySink_, not stored; a
 * reading is taken over through the two battery setters. Those share batteryChanged_, which
 * carries a change from the setter that cannot report it to the next call that can.
 */
#include "Mac/Common/DeviceInfo/QBDeviceInfo.h"

#include <algorithm>
#include <chrono>
#include <strings.h>

#include "Mac/Common/DeviceInfo/QBBatteryLevelMapping.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QBDeviceInfo";
constexpr std::int64_t kDefaultMaximumLevel = 4;

double systemNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

QBDeviceInfo::QBDeviceInfo(std::uint32_t pid, std::optional<std::string> address, std::int32_t bus, Clock clock)
    : clock_(clock ? std::move(clock) : Clock(systemNow)) {
  productId = pid;
  deviceAddress = std::move(address);
  busType = bus;
  // Outside the types below 8 that setType takes, so it marks a device with no type yet.
  deviceType = 255;
  connectionState = kQBConnStateUnknown;
  deviceName = std::string();
  velmoraConnected = true;
}

void QBDeviceInfo::setName(const std::optional<std::string>& name) {
  if (name) deviceName = name;
}

void QBDeviceInfo::setType(std::int32_t type) {
  if (type < 8) deviceType = type;
}

void QBDeviceInfo::setConnState(std::int32_t state) {
  // Compared before connectionState is overwritten, or no change would show. Going from unknown to
  // disconnected leaves actionTime alone, as neither is connected.
  if ((state == kQBConnStateConnected) != (connectionState == kQBConnStateConnected)) actionTime = clock_();
  if (state == kQBConnStateConnected || state == kQBConnStateDisconnected) connectionState = state;
  // The reading is shared and changed in place, so other holders see it turn unknown too.
  if (state != kQBConnStateConnected && batteryState) batteryState->setUnknown();
}

void QBDeviceInfo::setBatteryStateRequiresNotifyUI(const std::shared_ptr<QBBatteryState>& reading,
                                                   bool* requiresNotifyUI) {
  // Takes up a change left by setBatteryState and clears it, so that it is not reported again on
  // the next call.
  bool notify = batteryChanged_;
  batteryChanged_ = false;
  if (reading) {
    if (!batteryState) {
      batteryState = reading;
      notify = true;
      lastChargingState_ = reading->isCharging;
    } else {
      // Identity counts, not content: a new object notifies even with equal values. The same
      // object updated in place is caught by the two checks below, which compare with remembered
      // values.
      if (batteryState != reading) {
        batteryState = reading;
        notify = true;
      }
      if (reading->isCharging != lastChargingState_) {
        corv::trace(kTag, 2, "setBatteryState: charging state changed to %d", reading->isCharging ? 1 : 0);
        lastChargingState_ = reading->isCharging;
        notify = true;
        actionTime = clock_();
      }
      if (reading->chargeAsPercent != lastBatteryPercent_) {
        corv::trace(kTag, 2, "setBatteryState: chargeAsPercent changed to %d", static_cast<int>(reading->chargeAsPercent));
        lastBatteryPercent_ = static_cast<std::int32_t>(reading->chargeAsPercent);
        notify = true;
      }
    }
  }
  if (requiresNotifyUI) *requiresNotifyUI = notify;
}

void QBDeviceInfo::setBatteryState(const std::shared_ptr<QBBatteryState>& reading) {
  bool notify = false;
  setBatteryStateRequiresNotifyUI(reading, &notify);
  // Left pending for the next caller; a further call without a change keeps it true, because the
  // flag was read back into notify.
  batteryChanged_ = notify;
}

bool QBDeviceInfo::isEqualByUid(const QBDeviceInfo* other) const {
  if (!other || other->productId != productId) return false;
  // Two devices without an address are never equal; with one, "AB:1C" and "ab:1c" match.
  if (!deviceAddress || !other->deviceAddress) return false;
  return strcasecmp(deviceAddress->c_str(), other->deviceAddress->c_str()) == 0;
}

bool QBDeviceInfo::isReadyForUI() const {
  const bool named = deviceName && !deviceName->empty();
  const bool stated = connectionState != kQBConnStateUnknown;
  const bool addressed = deviceAddress && !deviceAddress->empty();
  corv::trace(kTag, 3, "isReadyForUI: name %d, connection state %d, address %d", named, stated, addressed);
  return named && stated && addressed;
}

std::int64_t QBDeviceInfo::maximumLevel() const {
  return batteryState && batteryState->maxLevel > 0 ? batteryState->maxLevel : kDefaultMaximumLevel;
}


void QBDeviceInfo::onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(std::int16_t percent, std::int16_t,
                                                                              std::int16_t status) {
  const std::int64_t maximum = maximumLevel();
  auto reading = std::make_shared<QBBatteryState>(1, maximum);
  // Statuses 1 and 3 count as charging, since bit 0x2 is masked out; 0 and 2 do not.
  const bool charging = (status & ~0x2) == 1;
  // With a maximum of 4, 55 percent passes the bounds 11 and 31 but not 81, which gives level 2.
  const std::uint32_t level = QBBatteryLevelMapping::mappingPercentToLevel(
      QBBatteryLevelMapping::Feature::k1000, static_cast<std::uint32_t>(maximum), percent);
  // An invalid level makes the reading unknown.
  reading->update(clock_(), level == QBBatteryLevelMapping::kInvalidLevel ? -1 : std::int64_t(level), percent, charging);
  if (batterySink_) batterySink_(BatteryFeature::k1000, productId, deviceAddress, reading);
}

void QBDeviceInfo::onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(std::uint32_t percent, int level,
                                                                                int chargingStatus, int) {
  auto reading = std::make_shared<QBBatteryState>(1, maximumLevel());
  // Charging for 1 and 5: setting bit 0x4 turns both into 5, while 0 and 4 give 4.
  reading->update(clock_(), level, percent, (chargingStatus | 0x4) == 5);
  if (batterySink_) batterySink_(BatteryFeature::k1004, productId, deviceAddress, reading);
}
