#pragma once
// The maker's three corded legacy mice: plain USB HID mice without any Vextor protocol.
// Input reports carry no report id:
//   corded mouse, laser mouse   buttons, X/Y (two signed 12-bit numbers), wheel (5 bytes)
//   trackball                   buttons, X, Y (signed bytes) (3 bytes)

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"
#include "Simulator/VextorLayout.h"

namespace sim::legacy {

enum class CordedModel { MouseC, MouseD, TrackballA };

struct CordedModelInfo {
  CordedModel model;
  uint16_t productId;
  uint16_t versionNumber;
  const char* name;
};

const std::vector<CordedModelInfo>& cordedModels();
const CordedModelInfo& infoOf(CordedModel model);
hid::DeviceInfo cordedDeviceInfo(CordedModel model, const std::string& path);

Bytes cordedMouseReport(uint8_t buttons, int dx, int dy, int8_t wheel);
Bytes trackballReport(uint8_t buttons, int8_t dx, int8_t dy);

}  // namespace sim::legacy
