#pragma once
// The maker's supported device models as simulated devices: one row per model id with its
// device type (0x0005), its special-keys controls (0x1B04) and the further features the
// agent serves it by (thumbwheel 0x2150, LED control 0x1300, gestures 0x6501, dial 0x4600,
// high-resolution wheel 0x2121), and a
// builder that makes the model's VextorDevice with its firmware information reporting the
// model id (transport in the high 16 bits, first product id in the low).
//
// The keyboard with a touch surface (0x6B353) carries a gesture descriptor of its own:
//
//   index  gesture                       enable bit  divert  parameter
//     0     1 Tap1Finger                      0        -      0 (1 byte)
//     1     2 Tap2Finger                      1        -      1 (1 byte)
//     2     4 Click1Finger                    2        -      2 (1 byte)
//     3     5 Click2Finger                    3        -      3 (1 byte)
//     4    10 DoubleTap1Finger                4        -      4 (1 byte)
//     5    20 Track1Finger                    5        -      5 (2 bytes: the tracking speed)
//     6    30 TapDrag1Finger                  6        -
//     7    34 FnClickGestureSuppression       7        -
//     8    42 Scroll2FingerHoriz              8        -
//     9    43 Scroll2FingerVert               9        -
//    10    44 Scroll2FingerStateless         10        0      events: period 8 bits, dx and dy 16 bits
//    11    45 NaturalScrolling               11        -
//    12    84 Zoom2FingerStateless           12        -
//
// Specs: 0 the divert-index width (4 bits, for every gesture), 1 gesture 44's value widths,
// 2 its period unit (8000 us).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Simulator/DialFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/Guarded.h"
#include "Simulator/LightingFeatures.h"
#include "Simulator/DivertedControlsFeature.h"
#include "Simulator/HiResWheelFeature.h"
#include "Simulator/ThumbwheelFeature.h"
#include "Simulator/VextorDevice.h"

namespace sim {

// Device types of the name-and-type feature.
inline constexpr uint8_t kDeviceTypeKeyboard = 0;
inline constexpr uint8_t kDeviceTypeMouse = 3;
inline constexpr uint8_t kDeviceTypeTrackball = 5;

// Further features of a model, as bits.
inline constexpr unsigned kModelThumbwheel = 0x01;
inline constexpr unsigned kModelLeds = 0x02;
inline constexpr unsigned kModelGestures = 0x04;
inline constexpr unsigned kModelDial = 0x08;
inline constexpr unsigned kModelHiResWheel = 0x10;

struct SupportedModel {
  uint32_t modelId = 0;
  uint8_t deviceType = kDeviceTypeMouse;
  std::vector<uint16_t> controls;  // besides a pointing device's left and right buttons
  unsigned features = 0;
};

const std::vector<SupportedModel>& supportedModels();
// The row of the model id; null when the model is not supported.
const SupportedModel* supportedModel(uint32_t modelId);

// The name a model's simulated device gives by default ("Simulated mouse 6B015").
std::string simulatedModelName(const SupportedModel& model);

// A model's simulated device and the states of its features (null where it has none).
struct ModelDevice {
  std::shared_ptr<VextorDevice> device = std::make_shared<VextorDevice>();
  std::shared_ptr<FirmwareInfoState> firmware;
  std::shared_ptr<SpecialKeysState> keys;
  std::shared_ptr<Guarded<ThumbwheelState>> thumbwheel;
  std::shared_ptr<Guarded<Leds>> leds;
  std::shared_ptr<Guarded<GesturesState>> gestures;
  std::shared_ptr<Guarded<DialState>> dial;
  std::shared_ptr<Guarded<HiResWheelState>> hiResWheel;
};

struct ModelDeviceOptions {
  uint32_t unitId = 0x0A1B2C3D;
  bool specialKeysHidden = false;  // the 0x1B04 feature is marked hidden from software
  bool withoutNameAndType = false; // no 0x0005 feature
  std::string name{};               // the 0x0005 name; empty: "Simulated mouse 6B015" and the like
  std::optional<uint8_t> extendedModelId{};  // none: the model's first variant (else 0x2A)
};

// The extended model ids (colour and layout variants) a model comes in, the first the one
// its simulated device reports unless told otherwise; empty for a model of one variant.
const std::vector<uint8_t>& modelVariants(uint32_t modelId);

// Firmware information with the model id, name and type, special keys (every control
// divertable and remappable), then the model's further features.
ModelDevice modelDevice(const SupportedModel& model, const ModelDeviceOptions& options = {});

// The touch surface of the keyboard 0x6B353 (see above); every gesture disabled.
GesturesState touchSurfaceGestures();
// An event packet of the touch surface's gesture 44 (divert index 0).
Bytes touchSurfaceScroll(uint8_t eventType, uint8_t period, int16_t dx, int16_t dy);

}  // namespace sim

namespace sim {

// The identities of the models whose More Settings pages the settings window shows: the
// main firmware's text (prefix, version and build in BCD), the serial number the firmware
// information answers (null: the slot's own; fewer than 12 characters are padded with
// NUL) and whether the model reports its battery (0x1000).
struct ModelIdentityRow {
  uint32_t modelId;
  const char* prefix;
  uint16_t bcdVersion;
  uint16_t bcdBuild;
  const char* serial;
  bool battery;
};
const ModelIdentityRow* modelIdentity(uint32_t modelId);
// The row's main firmware entity and serial number, when the model has a row.
void applyModelFirmware(uint32_t modelId, FirmwareIdentity& identity);
void applyModelSerial(uint32_t modelId, FirmwareIdentity& identity);
// The battery feature of a model whose row reports its battery.
void addModelBattery(uint32_t modelId, ModelDevice& made);

}  // namespace sim
