#pragma once
// A device-information record as the settings window sees it: one device the agent knows,
// with its name, type, address, connection state, battery and the notification reason
// waiting to be posted for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace agent {

struct QBBatteryState {
  // A reading whose percentage is not known (outside 1 to 100) has these.
  static constexpr std::int32_t kUnknownLevel = -2;
  static constexpr std::int32_t kUnknownPercentage = -1;

  std::uint32_t minimumLevel = 1;
  std::uint32_t numberOfLevels = 0;
  std::int32_t level = 0;
  std::int32_t percentage = 0;
  bool charging = false;
  double date = 0;  // seconds since 1970 of the reading

  // The record of a device's reading: a percentage outside 1 to 100 (a device's 0 or 255
  // among them) is not known, and nor then is the level.
  static QBBatteryState reading(std::uint32_t minimumLevel, std::uint32_t numberOfLevels, std::int64_t level,
                                std::int64_t percentage, bool charging, double date);

  bool operator==(const QBBatteryState&) const = default;
};

enum QBConnState : std::int32_t {
  QBConnStateUnknown = 0,
  QBConnStateConnected = 1,
  QBConnStateDisconnected = 2,
  QBConnStateUnpaired = 3,
};

enum QBDaemonNotif : std::int32_t {
  QBDaemonNotifUnknown = 0,
  QBDaemonNotifNewDeviceArrived = 1,
  QBDaemonNotifDeviceRemoved = 2,
  QBDaemonNotifConnStateChanged = 3,
  QBDaemonNotifBatteryStateChanged = 4,
  QBDaemonNotifStop = 5,
};

class QBDeviceInfo {
 public:
  // Type 255 (unknown), empty name, state 0, no battery. `now` stamps connection changes.
  QBDeviceInfo(std::uint32_t pid, std::string address, std::int32_t busType);

  std::uint32_t productId = 0;
  std::uint32_t unitId = 0;
  std::uint32_t extendedModelId = 0;
  std::int32_t deviceType = 255;
  std::string deviceName;
  std::string deviceAddress;
  std::string versionString;
  std::string deviceSerialNumber;
  std::int32_t connectionState = QBConnStateUnknown;
  // Connected but quarantined by the device library: no setting reaches the device.
  bool unresponsive = false;
  double actionTime = 0;
  std::optional<QBBatteryState> batteryState;
  std::int32_t busType = 0;
  std::uint64_t deviceCapabilities = 0;
  bool isVelmoraSupport = false;
  // Cleared for a device of the successor product's that is not connected.
  bool isVelmoraConnected = true;
  std::int32_t notificationReason = 0;

  // Accepts only values below 8.
  void setType(std::int32_t type);
  // Accepts 1 and 2; stamps actionTime with `now` when the connected state changes and
  // forgets the battery reading when the new state is not 1.
  void setConnState(std::int32_t state, double now);
  // Stores a new reading; true when the reading, the charging state or the percentage changed.
  bool setBatteryStateRequiresNotifyUI(const QBBatteryState& state);

  bool isEqualByUid(const QBDeviceInfo& other) const;
  bool isReadyForUI() const;
  bool isConnectedOverTavrin() const { return busType == 2 || busType == 4; }
  bool isConnectedOverUSB() const { return busType == 3; }
  bool isConnectedOverKestrin() const { return busType == 5; }

  // What crosses the bus: every field above but the notification reason.
  plist::Dictionary snapshot() const;
  std::string describe() const;

  static const char* connectionStateString(std::int32_t state);
};

using QBDeviceInfoRef = std::shared_ptr<QBDeviceInfo>;

bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace agent
