#pragma once
// A device information record as a battery listener of the device's battery
// implementations: every report of 0x1000 or 0x1004 becomes a fresh reading of the record.
// The settings server attaches the record when it builds it and detaches it when the
// device goes.

#include <memory>

#include "Mac/Common/DeviceInfo/QBDeviceInfo.h"
#include "Mac/Daemon/features/1004/QB1004FeatureImplementation.h"
#include "Mac/Daemon/features/QB1000FeatureImplementation.h"

class QBDeviceInfoBatteryListener : public QB1000EventsProtocol, public QB1004EventsProtocol {
 public:
  explicit QBDeviceInfoBatteryListener(std::shared_ptr<QBDeviceInfo> record) : record_(std::move(record)) {}

  void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(short level, short nextLevel, short status) override {
    record_->onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(level, nextLevel, status);
  }
  void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(unsigned stateOfCharge, int level,
                                                                   int chargingStatus, int externalPower) override {
    record_->onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(stateOfCharge, level, chargingStatus,
                                                                          externalPower);
  }
  const std::shared_ptr<QBDeviceInfo>& record() const { return record_; }

  // Attaches `record` to the device's battery implementations (those it has); the listener
  // returned detaches it again with detach().
  static std::shared_ptr<QBDeviceInfoBatteryListener> attach(FeatureDeviceServices& device,
                                                             std::shared_ptr<QBDeviceInfo> record);
  static void detach(FeatureDeviceServices& device, const std::shared_ptr<QBDeviceInfoBatteryListener>& listener);

 private:
  std::shared_ptr<QBDeviceInfo> record_;
};
