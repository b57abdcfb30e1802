#pragma once
// What the USB side emulates, per product: the receiver mice by wireless product id
// (feature set, controls, device type, battery register, scaling triple, display name)
// and the corded mice (controls, names). Display names and the firmware prefixes are
// settings; `defaultLegacyProductSettings()` gives the values the drivers ship with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvBrivelDriver/usb/CorvFeature.h"

namespace corvdrv {

// Pointer scaling of a receiver mouse: the factor (8.8) and the sensor-resolution
// register values for normal and high resolution.
struct ScalingTriple {
  uint16_t factor = 0;
  uint8_t normal = 0;
  uint8_t high = 0;
};

struct ReceiverProductRow {
  uint16_t productId = 0;
  std::vector<uint16_t> features;  // by feature index
  std::vector<Corv1B04Control> controls;
  uint8_t deviceType = 3;
  uint8_t batteryRegister = 0;
  bool rechargeable = false;
  std::optional<ScalingTriple> scaling;
  std::string displayName;
};

struct CordedProduct {
  std::vector<uint16_t> features;  // by feature index
  std::vector<Corv1B04Control> controls;
  uint8_t deviceType = 3;
  std::string displayName;
};

struct LegacyProductSettings {
  std::vector<ReceiverProductRow> receiverProducts;
  std::string receiverFirmwarePrefix;
  CordedProduct mouseC, mouseD, trackballA;
  std::string usbFirmwarePrefix;

  const ReceiverProductRow* receiverRow(uint16_t productId) const;
};

// The control table's rows 1 to 9 (index 0 to 8).
const std::vector<Corv1B04Control>& legacyControlTable();

const LegacyProductSettings& defaultLegacyProductSettings();

}  // namespace corvdrv
