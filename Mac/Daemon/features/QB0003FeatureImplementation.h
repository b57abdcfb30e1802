#pragma once
// Firmware information (feature 0x0003) for one device object: reads the device's model
// id, extended model id, unit id and serial number when created and on every connection,
// publishes them to the agent's device list, builds the firmware version text and starts
// the automatic firmware update check once per device object. Writes nothing to the device.

#include <cstdint>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

class QB0003FeatureImplementation
    : public QBFeatureImplementationFrame<QB0003FeatureImplementation, vurov::IFeature0003FirmwareInfo>,
      public QBFirmwareIdentity {
 public:
  static constexpr int kFeatureID = 0x0003;
  static constexpr const char* kClassName = "QB0003FeatureImplementation";
  // The device-properties flag set once the update check was made.
  static constexpr const char* kFwUpdateCheckDone = "fwUpdateCheckDone";

  // Reads the identity at once (onConnected with false).
  explicit QB0003FeatureImplementation(FeatureDeviceServices& device);

  static bool isFeatureSupportedForDravikDevice(FeatureDeviceServices& device);

  void onConnected(bool settingsRetained) override;
  void setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) override;
  void debugDump() override;

  std::uint32_t modelId() const override { return modelId_; }
  std::uint32_t extendedModelId() const override { return extendedModelId_; }
  std::uint32_t unitId() const override { return unitId_; }
  std::string deviceSerialNumber() const override { return serialNumber_; }
  std::optional<std::string> getFwVersionString() override { return getFwVersionStringWithLeadingZeros(true); }
  std::optional<std::uint32_t> transportField() override;

  // "%02d.%02d.%04d" (with zeros) or "%d.%d.%d" of the first main-application entity.
  std::optional<std::string> getFwVersionStringWithLeadingZeros(bool withZeros);
  // The bus code of the firmware update check: 0 USB, 1 receiver, 2 and 3 the two
  // Bluetooth transports, 6 any other or unknown.
  int transport() override;

  // A serial number is kept only when it is made of letters and digits.
  static std::string acceptedSerialNumber(const std::string& candidate);

 private:
  std::uint32_t modelId_ = 0;
  std::uint32_t extendedModelId_ = 0;
  std::uint32_t unitId_ = 0;
  std::string serialNumber_;
};
