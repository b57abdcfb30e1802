#include "Simulator/SupportedModels.h"

#include <cstdio>

#include "Simulator/BatteryFeatures.h"
#include "Simulator/IdentityFeatures.h"

namespace sim {
namespace {

constexpr uint16_t kLeftClick = 0x50;
constexpr uint16_t kRightClick = 0x51;
constexpr uint16_t kGestureButton = 0xC3;

// Every control divertable and remappable; its task id is made up from its id. The gesture
// button also reports raw movement while it is held.
SpecialKeyControl control(uint16_t ctrlId) {
  const uint8_t capabilities = ctrlId == kGestureButton ? special_keys::kCanRawXY : 0;
  return {ctrlId, static_cast<uint16_t>(ctrlId + 0x100), 0x31, 0, 1, 0x03, capabilities};
}

// The touch surface's fields (see the header).
const std::vector<uint16_t>& touchSurfaceDescriptor() {
  static const std::vector<uint16_t> fields{
      0x4101, 0x0400,                  // spec 0 for every gesture: divert-index width
      0x2101, 0x1101,                  // parameter 0, gesture 1
      0x2102, 0x1102,                  // parameter 1, gesture 2
      0x2103, 0x1104,                  // parameter 2, gesture 4
      0x2104, 0x1105,                  // parameter 3, gesture 5
      0x2105, 0x110A,                  // parameter 4, gesture 10
      0x2206, 0x1114,                  // parameter 5 (two bytes), gesture 20
      0x111E, 0x1122, 0x112A, 0x112B,  // gestures 30, 34, 42, 43
      0x4302, 0x4203, 0x132C,          // specs 1, 2 and gesture 44, enable and divert
      0x112D, 0x1154,                  // gestures 45, 84
  };
  return fields;
}

}  // namespace

const std::vector<SupportedModel>& supportedModels() {
  static const std::vector<SupportedModel> models{
      // Mice with a middle button.
      {0x4040, kDeviceTypeMouse, {0x52}},
      {0x4054, kDeviceTypeMouse, {0x52}},
      {0x4091, kDeviceTypeMouse, {0x52}},
      {0x44055, kDeviceTypeMouse, {0x52}},
      {0x44057, kDeviceTypeMouse, {0x52}},
      {0x44058, kDeviceTypeMouse, {0x52}},
      {0x41024, kDeviceTypeMouse, {0x52}},
      // Back and forward, wheel tilt, thumb and zoom buttons.
      {0x8C408, kDeviceTypeMouse, {0x53, 0x56}},
      {0x41028, kDeviceTypeMouse, {0x52, 0x53, 0x56}},
      {0x44094, kDeviceTypeMouse, {0x52, 0x53, 0x56}},
      {0x4101D, kDeviceTypeMouse, {0x52, 0x5B, 0x5D}},
      {0x8C062, kDeviceTypeMouse, {0x52, 0x5B, 0x5D}},
      {0x41017, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x41025, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x44051, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x4406D, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x8C069, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x4101B, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x59, 0x5B, 0x5D}},
      {0x4101A, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x59, 0x5B, 0x5D, 0x5E}},
      // App-switch and control-id mice.
      {0x1B014, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xCC}},
      {0x44050, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xCC}},
      {0x1B016, kDeviceTypeMouse, {0x52, 0xCE, 0xCF, 0xD0}},
      // Gesture-button and Fn gesture mice.
      {0x6B012, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4}, kModelGestures},
      {0x6B015, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xD0, 0xD7}},
      {0x8C093, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xD0, 0xD7}},
      {0x6B01A, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xD7}},
      {0x6B01B, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xD7}},
      {0xEB020, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xD7, 0xFD}},
      {0x6B027, kDeviceTypeMouse, {0x52, 0x53, 0x56}, kModelLeds},
      {0x2B02F, kDeviceTypeMouse, {0x52, 0x53, 0x56}, kModelLeds},
      // Pivex mice, some with a thumb wheel of the gesture feature.
      {0x6B017, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4}, kModelGestures},
      {0x6B01E, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4}, kModelGestures},
      {0x6B019, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}, kModelGestures},
      {0x6B025, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}},
      {0x2B02D, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}},
      {0x6B028, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}, kModelThumbwheel},
      {0x6B01D, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D, 0xD7, 0xED}, kModelLeds},
      // Mice whose application profiles plug-ins fill; two with a thumbwheel, the emoji mouse
      // with a high-resolution wheel.
      {0x6B023, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}, kModelThumbwheel},
      {0x2B028, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0xC3, 0xC4, 0xD7}, kModelThumbwheel},
      {0x2B030, kDeviceTypeMouse, {0x52, 0xD7, 0x108}, kModelHiResWheel},
      // A mouse with a high-resolution wheel, for the tests of the wheel on a real kernel (its
      // product id is the one the simulated receiver pairs by default as a plain device).
      {0x4082, kDeviceTypeMouse, {0x52, 0x53, 0x56}, kModelHiResWheel},
      // A mouse with application profiles and no plug-ins.
      {0x4012, kDeviceTypeMouse, {0x52, 0x53, 0x56}},
      // Keyboards.
      {0x6B359, kDeviceTypeKeyboard,
       {0x0A, 0x34, 0x6E, 0x6F, 0xBF, 0xC7, 0xC8, 0xD4, 0xE0, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0x100}},
      {0x1B342, kDeviceTypeKeyboard, {0x34, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1}},
      {0x6B34D, kDeviceTypeKeyboard, {0x0A, 0x34, 0xBD, 0xC2, 0xD4, 0xD5, 0xD6, 0xDD}},
      {0x6B33B, kDeviceTypeKeyboard, {0x34, 0xBD, 0xBE, 0xD4, 0xD5, 0xD6}},
      {0x2B369, kDeviceTypeKeyboard,
       {0x34, 0xE2, 0xE3, 0xE5, 0xE7, 0xE8, 0xE9, 0x103, 0x108, 0x10A, 0x117, 0x11C}},
      // The touch keyboard: its top row, Insert, Home, Back, Switch and Search, and the Fn left
      // click of its touch surface.
      {0x6B353, kDeviceTypeKeyboard,
       {0x34, 0xB7, 0xBA, 0xBD, 0xBE, 0xC7, 0xC8, 0xD4, 0xD5, 0xD6, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9},
       kModelGestures},
      // Mice whose five buttons carry gesture-button settings.
      {0x44052, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x6B013, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x6B018, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      {0x6B01F, kDeviceTypeMouse, {0x52, 0x53, 0x56, 0x5B, 0x5D}},
      // Keyboards with function-key rows and named key lists.
      {0x2B36A, kDeviceTypeKeyboard, {0x34, 0xE2, 0xE3, 0xE5, 0x103, 0x11D}},
      {0x6B361, kDeviceTypeKeyboard, {0x0A, 0x0D, 0x34, 0xC7, 0xC8, 0xE2, 0xE3}},
      // The dial keyboard's function-key row and Fn key.
      {0x6B350, kDeviceTypeKeyboard,
       {0x0A, 0x34, 0x6E, 0x6F, 0xBF, 0xC7, 0xC8, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xFF},
       kModelDial},
      {0x2B364, kDeviceTypeKeyboard, {0x34, 0xC7, 0xC8, 0x109}},
      {0xB330, kDeviceTypeKeyboard, {0x34, 0xC7, 0xC8}},
      {0xB33C, kDeviceTypeKeyboard, {0x34, 0xC7, 0xC8}},
      {0x1B33D, kDeviceTypeKeyboard, {0x34, 0xC7, 0xC8}},
      // Its function-key row and Fn key.
      {0x6B35B, kDeviceTypeKeyboard,
       {0x0A, 0x34, 0x6E, 0x6F, 0xBF, 0xC7, 0xC8, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA}},
      {0x2B363, kDeviceTypeKeyboard, {0x0A, 0x34, 0xE2, 0xE3, 0x6F}},
      {0x1B362, kDeviceTypeKeyboard, {0x34, 0xBE, 0xBF, 0xC0, 0xC1}},
      {0x6B35A, kDeviceTypeKeyboard, {0x34, 0xBD, 0xD4, 0xFE}},
      {0x2B36E, kDeviceTypeKeyboard, {0x34, 0xE2, 0xE3, 0x117}},
      {0x6B34C, kDeviceTypeKeyboard, {0x0A, 0xBD, 0xD4, 0xD5, 0xD6, 0xDD}},
      {0x2B365, kDeviceTypeKeyboard, {0x34, 0x6E, 0x103, 0x104, 0x108}},
      // A trackball; every trackball is served by its reported type, whatever its model.
      {0x6B0F5, kDeviceTypeTrackball, {}},
      // Mice that the successor settings product may take over.
      {0xB034, kDeviceTypeMouse, {0x52}},
      {0xB035, kDeviceTypeMouse, {0x52}},
  };
  return models;
}

const std::vector<uint8_t>& modelVariants(uint32_t modelId) {
  // model, its extended ids
  static const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> variants = {
      {0x2B030, {0x01, 0x05}},
      {0x2B365, {0x02, 0x07, 0x83}},
  };
  static const std::vector<uint8_t> none;
  for (const auto& [model, ids] : variants)
    if (model == modelId) return ids;
  return none;
}

const SupportedModel* supportedModel(uint32_t modelId) {
  for (const auto& model : supportedModels())
    if (model.modelId == modelId) return &model;
  return nullptr;
}

GesturesState touchSurfaceGestures() {
  GesturesState state;
  state.descriptor = touchSurfaceDescriptor();
  state.specs = {{4}, {8, 16, 16}, {0x1F, 0x40}};
  state.paramDefaults = {{0x0C}, {0x0C}, {0x10}, {0x10}, {0x18}, {0x00, 0xE8}};
  state.params = state.paramDefaults;
  return state;
}

Bytes touchSurfaceScroll(uint8_t eventType, uint8_t period, int16_t dx, int16_t dy) {
  return GesturePacket(eventType).bits(0, 4).bits(period, 8).bits(dx, 16).bits(dy, 16).bytes();
}

std::string simulatedModelName(const SupportedModel& model) {
  char name[48];
  std::snprintf(name, sizeof name, "Simulated %s %X", model.deviceType == kDeviceTypeKeyboard ? "keyboard" : "mouse",
                model.modelId);
  return name;
}

ModelDevice modelDevice(const SupportedModel& model, const ModelDeviceOptions& options) {
  ModelDevice made;
  FirmwareIdentity identity = typicalFirmware();
  identity.transport = static_cast<uint16_t>(model.modelId >> 16);
  identity.pid1 = static_cast<uint16_t>(model.modelId & 0xFFFF);
  identity.unitId = options.unitId;
  if (options.extendedModelId)
    identity.extendedModelId = *options.extendedModelId;
  else if (const auto& variants = modelVariants(model.modelId); !variants.empty())
    identity.extendedModelId = variants.front();
  applyModelFirmware(model.modelId, identity);
  made.firmware = std::make_shared<FirmwareInfoState>(identity);
  made.device->addFeature(firmwareInfoFeature(made.firmware));

  if (!options.withoutNameAndType) {
    made.device->addFeature(
        deviceNameTypeFeature(options.name.empty() ? simulatedModelName(model) : options.name, model.deviceType));
  }

  std::vector<SpecialKeyControl> controls;
  if (model.deviceType != kDeviceTypeKeyboard) controls = {control(kLeftClick), control(kRightClick)};
  for (uint16_t id : model.controls) controls.push_back(control(id));
  made.keys = std::make_shared<SpecialKeysState>(std::move(controls));
  VextorFeature keys = specialKeysFeature(made.keys);
  if (options.specialKeysHidden) keys.type |= 0x40;
  made.device->addFeature(keys);

  if (model.features & kModelThumbwheel) {
    made.thumbwheel = std::make_shared<Guarded<ThumbwheelState>>();
    made.device->addFeature(thumbwheelFeature(made.thumbwheel));
  }
  if (model.features & kModelLeds) {
    Leds leds;
    leds.leds.push_back(Led{});
    made.leds = std::make_shared<Guarded<Leds>>(std::move(leds));
    made.device->addFeature(ledControlFeature(made.leds));
  }
  if (model.features & kModelGestures) {
    made.gestures = std::make_shared<Guarded<GesturesState>>(
        model.modelId == 0x6B353 ? touchSurfaceGestures() : GesturesState{});
    made.device->addFeature(gesturesFeature(made.gestures));
  }
  if (model.features & kModelDial) {
    made.dial = std::make_shared<Guarded<DialState>>();
    made.device->addFeature(dialFeature(made.dial));
  }
  if (model.features & kModelHiResWheel) {
    made.hiResWheel = std::make_shared<Guarded<HiResWheelState>>();
    made.device->addFeature(hiResWheelFeature(made.hiResWheel));
  }
  addModelBattery(model.modelId, made);
  return made;
}

}  // namespace sim

namespace sim {

namespace {
// model, firmware prefix, version, build, serial (null: the slot's), battery
constexpr ModelIdentityRow kModelIdentities[] = {
    {0x2B365, "RQK", 0x6102, 0x0011, nullptr, true},
    {0x2B363, "RQK", 0x5904, 0x0020, "000000000000", true},
    {0x6B35B, "RQK", 0x4301, 0x0007, "6B35BK04211", true},
    {0x6B361, "RQK", 0x4402, 0x0012, nullptr, false},
    {0x6B350, "MPK", 0x2100, 0x0031, nullptr, true},
    {0x6B012, "MPM", 0x2703, 0x0045, nullptr, true},
};
}  // namespace

const ModelIdentityRow* modelIdentity(uint32_t modelId) {
  for (const auto& row : kModelIdentities)
    if (row.modelId == modelId) return &row;
  return nullptr;
}

void applyModelFirmware(uint32_t modelId, FirmwareIdentity& identity) {
  const ModelIdentityRow* row = modelIdentity(modelId);
  if (!row) return;
  for (FirmwareEntity& entity : identity.entities) {
    if (entity.type != 0) continue;
    entity.prefix = row->prefix;
    entity.bcdVersion = row->bcdVersion;
    entity.bcdBuild = row->bcdBuild;
  }
  applyModelSerial(modelId, identity);
}

void applyModelSerial(uint32_t modelId, FirmwareIdentity& identity) {
  const ModelIdentityRow* row = modelIdentity(modelId);
  if (!row || !row->serial) return;
  std::array<uint8_t, 12> serial{};
  for (size_t i = 0; i < serial.size() && row->serial[i]; ++i) serial[i] = static_cast<uint8_t>(row->serial[i]);
  identity.serialNumber = serial;
}

void addModelBattery(uint32_t modelId, ModelDevice& made) {
  const ModelIdentityRow* row = modelIdentity(modelId);
  if (row && row->battery) made.device->addFeature(batteryLevelStatusFeature(std::make_shared<Guarded<Battery>>()));
}

}  // namespace sim
