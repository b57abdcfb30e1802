#pragma once
// The agent's device record: the device model with the rules for connection changes and
// battery readings. Battery events of the features 0x1000 and 0x1004 make a fresh reading
// and hand it to the sink the agent gives (its settings-interface server).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/DeviceInfo/QBDeviceModel.h"

class QBDeviceInfo : public QBDeviceModel {
 public:
  enum class BatteryFeature { k1000, k1004 };
  // Product id, address, the reading.
  using BatterySink = std::function<void(BatteryFeature, std::uint32_t, const std::optional<std::string>&,
                                         const std::shared_ptr<QBBatteryState>&)>;
  using Clock = std::function<double()>;  // seconds since 1970

  QBDeviceInfo(std::uint32_t pid, std::optional<std::string> address, std::int32_t busType, Clock clock = nullptr);

  std::uint32_t pid() const { return productId; }
  void setName(const std::optional<std::string>& name);
  // Types 8 and above are ignored.
  void setType(std::int32_t type);
  void setConnState(std::int32_t state);
  // Stores a reading; `requiresNotifyUI` tells whether the settings window needs telling
  // (it starts as the flag a previous setBatteryState left pending).
  void setBatteryStateRequiresNotifyUI(const std::shared_ptr<QBBatteryState>& reading, bool* requiresNotifyUI);
  // The same, leaving the flag pending for the next caller.
  void setBatteryState(const std::shared_ptr<QBBatteryState>& reading);
  const std::shared_ptr<QBBatteryState>& getBatteryState() const { return batteryState; }

  bool isEqualByUid(const QBDeviceInfo* other) const;
  bool isReadyForUI() const;
  bool isConnectedOverTavrin() const { return busType == 2 || busType == 4; }
  bool isConnectedOverUSB() const { return busType == 3; }
  bool isConnectedOverKestrin() const { return busType == 5; }

  // Battery events (percent, next level, status) of 0x1000 and (percent, level, charging
  // status, external power) of 0x1004.
  void onBatteryLevelStatusBatteryDischargeNextLevelBatteryStatus(std::int16_t percent, std::int16_t nextLevel,
                                                                  std::int16_t status);
  void onBatteryStatusBatteryLevelChargingStatusExternalPowerStatus(std::uint32_t percent, int level,
                                                                    int chargingStatus, int externalPower);
  void setBatterySink(BatterySink sink) { batterySink_ = std::move(sink); }

  std::int32_t notificationReason() const { return notificationReason_; }
  void setNotificationReason(std::int32_t reason) { notificationReason_ = reason; }

 private:
  std::int64_t maximumLevel() const;

  Clock clock_;
  BatterySink batterySink_;
  std::int32_t notificationReason_ = 0;
  std::int32_t lastBatteryPercent_ = -1;
  bool lastChargingState_ = false;
  bool batteryChanged_ = false;
};
