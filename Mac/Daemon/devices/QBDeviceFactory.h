#pragma once
// Maps a product id to the class that represents the device in the agent and makes
// device objects; answers the settings store's per-product questions (with the model id
// in the place of the product id) from the live device objects of the device manager it is
// handed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "Mac/Common/Settings/QBDeviceFactoryAccess.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

class QBDeviceFactory : public QBDeviceFactoryAccess {
 public:
  // The classes of the product-id table.
  enum class DeviceClass { LegacyTrackpadA, LegacyTouchMouseA, LegacyMouseA, LegacyKeyboardA, LegacyKeyboardB,
                           QBDravikDevice };

  // `liveObjects` (the device manager's; not null: std::invalid_argument) answer the
  // settings store's questions.
  explicit QBDeviceFactory(std::shared_ptr<LiveDeviceObjects> liveObjects);

  static DeviceClass classByPid(std::uint32_t pid);
  static const char* className(DeviceClass cls);
  // A device object for a library device, handed `wiring`; null for an empty pointer and
  // for product ids of the legacy classes (the legacy HID path serves those).
  static QBDravikDevice::Pointer newDeviceWithSharedPtr(const std::shared_ptr<vurov::IDevice>& device,
                                                        const DeviceObjectWiring& wiring);

  // ---- QBDeviceFactoryAccess ----
  bool isSupportedPid(std::uint32_t) const override { return true; }
  std::optional<plist::Dictionary> defaultSettingsByPid(std::uint32_t modelId, std::uint32_t unitId,
                                                        const plist::Dictionary* existing) override;
  // Known once a live object of the model (and unit) has made its feature implementations.
  bool defaultSettingsKnown(std::uint32_t modelId, std::uint32_t unitId) override;
  plist::Array changedSettingsByPid(std::uint32_t modelId, const plist::Dictionary& existing) override;
  plist::Array removedSettingsByPid(std::uint32_t modelId) override;
  std::vector<std::string> unitIdSettingsKeys(std::uint32_t modelId) override;
  void upgradeSettingsForPid(std::uint32_t modelId, plist::Dictionary& settings) override;
  void migrateAppleSettingsByPid(std::uint32_t, plist::Dictionary&) override {}

 private:
  std::shared_ptr<LiveDeviceObjects> liveObjects_;
};

// Firmware version, id, extended model id and refined bus type of a library device.
namespace DeviceUtils {
// The firmware-information feature's formatted version, or, for a receiver speaking the
// older protocol, the "major.minor.build" of its two firmware register reads.
bool getFirmwareVersion(const std::shared_ptr<vurov::IDevice>& device, std::string& version);
// The model id when the device has firmware information with a model id, else the product id.
std::uint32_t getDeviceId(const std::shared_ptr<vurov::IDevice>& device);
std::uint32_t getDeviceExtendedModelId(const std::shared_ptr<vurov::IDevice>& device);
// 2 Bluetooth, 3 BLE by the firmware's transport bits; 6 otherwise.
int getDevicebusType(const std::shared_ptr<vurov::IDevice>& device);
// "%x.%x.%x" of the firmware register replies (bytes 5 and 6 of each).
std::optional<std::string> receiverFirmwareVersion(const std::vector<vurov::Byte>& first,
                                                   const std::vector<vurov::Byte>& second);
}  // namespace DeviceUtils
