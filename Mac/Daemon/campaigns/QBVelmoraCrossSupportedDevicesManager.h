#pragma once
// The successor product's map of the devices both products support: one key per product
// id in hexadecimal, the value true, false, 1, 0, "true" or "false"; false (0, "false")
// means the successor leaves the device to this product. Read again on every question.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class QBVelmoraCrossSupportedDevicesManager {
 public:
  // The successor's settings folder ($XDG_DATA_HOME/CorvVelmora).
  explicit QBVelmoraCrossSupportedDevicesManager(std::filesystem::path settingsFolder)
      : settingsFolder_(std::move(settingsFolder)) {}

  void setupCrossSupportedDevicesManager();
  // Whether the successor leaves the list entry (compared with the keys in upper case) to
  // this product.
  bool isDeviceInBrivel(const std::string& entry);
  bool isCrossSupportedDevicesPresent();

  const std::string& crossSupportedDevicesFileName() const { return crossSupportedDevicesFileName_; }
  const std::optional<plist::Dictionary>& crossSupportedDevices() const { return crossSupportedDevices_; }

 private:
  void load();

  std::filesystem::path settingsFolder_;
  std::string crossSupportedDevicesFileName_;
  std::optional<plist::Dictionary> crossSupportedDevices_;
};
