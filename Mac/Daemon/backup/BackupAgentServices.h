#pragma once
// What the backups' settings provider needs of the agent's settings-interface server: a
// restored device's settings written as the settings window writes them, the device
// notification that tells the window, and whether a product is a legacy Bluetooth
// device's (its settings are restored apart). The agent's events implement it, answered by
// the application's server.

#include <cstdint>

#include "Platform/plist/Value.h"

namespace agent {

class BackupAgentServices {
 public:
  virtual ~BackupAgentServices() = default;
  virtual void setDeviceSettingsUnitIdSettings(std::uint32_t pid, std::uint32_t unitId,
                                               const plist::Dictionary& settings) = 0;
  virtual void postDaemonNotification(std::int64_t type, std::uint32_t pid, std::uint32_t unitId,
                                      std::uint32_t extendedModelId, const plist::Dictionary* data) = 0;
  virtual bool isLegacyBluetoothProduct(std::uint32_t pid) const = 0;
};

}  // namespace agent
