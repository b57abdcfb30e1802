#pragma once
// The window's record of one listed device, filled from the agent's device record: ids,
// name, the names of its pictures (asked of a DevicePictureSource, the page registry, by
// product id, device type and variant), the battery and connection icons and texts, and the
// unplugged look of a device that is gone but still shown. Pictures are named here; the
// views load them.

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Helpers/DevicePictureSource.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class PaneResources;

struct PrefDeviceModel {
  // The maker's USB vendor id, the same value the agent uses.
  static constexpr std::uint32_t kVendorId = 0x2B89;

  std::uint32_t vendorId = kVendorId;
  std::uint32_t modelId = 0;
  std::uint32_t extendedModelId = 0;
  std::uint32_t unitId = 0;
  std::string name;
  std::string deviceSerialNumber;
  std::int32_t deviceType = 0;
  std::string imageName;
  std::string secondaryImageName;  // empty: none
  std::string selectorImageName;
  double selectorImageScalingFactor = 1.0;
  double imageScalingFactor = 1.0;
  std::int32_t powerState = 0;
  std::string powerStateText;
  std::string powerStateImageName;  // empty: none
  std::string batteryImageName;     // empty: none; "" with batteryEmptyImage: the 1 x 1 blank image
  bool batteryEmptyImage = false;
  bool batteryAvailable = false;
  bool delayedRemovalRequired = false;
  std::string versionStringText;
  std::int32_t busType = 0;
  std::uint64_t deviceCapabilities = 0;
  bool velmoraSupport = false;
  std::optional<plist::Dictionary> UIProperties;

  // The connection's text from `texts`, the window's.
  static PrefDeviceModel createWithAKDevice(const plist::Dictionary& record, const DevicePictureSource& pages,
                                            const PaneResources& texts);
  PrefDeviceModel& updateWithAKDeviceUiProperties(const plist::Dictionary& record,
                                                  const std::optional<plist::Dictionary>& uiProperties,
                                                  const DevicePictureSource& pages, const PaneResources& texts);
  void updateWithUnpluggedState(const PaneResources& texts);
  // The name of the device's downloadable image package ("b011_image").
  std::string imageProductName() const;

  static std::string stringFromConnectionState(std::int64_t state);
  // The connection state as the window shows it, in the language of `texts`.
  static std::string connectionStateText(std::int64_t state, const PaneResources& texts);
  static std::string connectionStateImage(std::int64_t state, std::int64_t busType, bool blackTheme = false);
  // The battery icon's name; empty for the blank image (minimum, level and maximum 0).
  static std::string getBatteryStatusImageForLevel(std::int64_t level, std::int64_t minLevel, std::int64_t maxLevel,
                                                   bool charging);
};

}  // namespace prefpane
