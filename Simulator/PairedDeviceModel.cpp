#include "Simulator/PairedDeviceModel.h"

#include <cstdio>

#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/GesturesFeature.h"
#include "Simulator/IdentityFeatures.h"
#include "Simulator/LockKeyFeature.h"
#include "Simulator/WirelessStatusFeature.h"

namespace sim {
namespace {

struct KindRow {
  PairedDeviceKind kind;
  uint8_t receiverDeviceType;  // in the receiver's connection notification
  uint8_t nameFeatureType;     // answered by 0x0005 function 2
};
constexpr KindRow kKinds[] = {
    {PairedDeviceKind::kKeyboard, 1, 0},
    {PairedDeviceKind::kMouse, 2, 3},
    {PairedDeviceKind::kTouchpad, 9, 4},
};

const KindRow& rowOf(PairedDeviceKind kind) {
  for (const auto& row : kKinds)
    if (row.kind == kind) return row;
  return kKinds[0];
}

// The receiver's device type of a supported model's type (keyboard, else a pointing device).
uint8_t receiverDeviceType(uint8_t deviceType) {
  return rowOf(deviceType == kDeviceTypeKeyboard ? PairedDeviceKind::kKeyboard : PairedDeviceKind::kMouse)
      .receiverDeviceType;
}

std::vector<SpecialKeyControl> divertableControls() {
  using namespace special_keys;
  return {
      // ctrl, task, flags, detail1, detail2, remap mask, capabilities
      {0x0052, 0x003A, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},  // middle button
      {0x0053, 0x003C, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},  // back
      {0x0056, 0x003E, 0x31, 0, 1, 0x03, kCanRawXY | kCanAnalytics},  // forward
      {0x005B, 0x003F, 0x31, 0, 1, 0x03, kCanAnalytics},              // wheel mode
  };
}

// A device's serial number from its unit id and slot.
void setSerial(FirmwareIdentity& identity, uint32_t unitId, unsigned slot) {
  char serial[13];
  std::snprintf(serial, sizeof serial, "SM%08X%02X", static_cast<unsigned>(unitId), slot & 0xFFu);
  identity.serialNumber.emplace();
  std::copy_n(serial, 12, identity.serialNumber->begin());
}

}  // namespace

uint32_t pairedDeviceUnitId(unsigned slot, uint16_t productId) {
  return 0x5C000000u | static_cast<uint32_t>(productId) << 8 | (slot & 0xFFu);
}

PairedDeviceModel pairedDeviceModel(unsigned slot, uint16_t productId, std::string name, PairedDeviceKind kind,
                                    bool linkUp) {
  const KindRow& row = rowOf(kind);
  const uint32_t unitId = pairedDeviceUnitId(slot, productId);

  FirmwareIdentity identity = typicalFirmware();
  identity.unitId = unitId;
  identity.pid1 = productId;
  setSerial(identity, unitId, slot);

  PairedDeviceModel model;
  model.keys = std::make_shared<SpecialKeysState>(divertableControls());
  auto device = std::make_shared<VextorDevice>();
  device->addFeature(firmwareInfoFeature(std::make_shared<FirmwareInfoState>(identity)));
  device->addFeature(deviceNameTypeFeature(name, row.nameFeatureType));
  device->addFeature(specialKeysFeature(model.keys));
  device->addFeature(wirelessStatusFeature());
  if (kind == PairedDeviceKind::kTouchpad)
    device->addFeature(gesturesFeature(std::make_shared<Guarded<GesturesState>>(touchSurfaceGestures())));
  if (kind == PairedDeviceKind::kKeyboard) {
    model.locks = std::make_shared<Guarded<uint8_t>>(0);
    device->addFeature(lockKeyStateFeature(model.locks));
  }
  model.busy = std::make_shared<BusyAnswers>();
  VextorDevice* answering = device.get();
  const uint8_t specialKeys = device->indexOf(kFeatureSpecialKeys);
  device->setRequestHook([answering, specialKeys, busy = model.busy](std::span<const uint8_t> request) -> std::optional<Bytes> {
    const uint8_t feature = request[vextor::kFeatureIndex];
    const bool answersBusy = feature == specialKeys || (feature != 0 && busy->anyFeature());
    if (!answersBusy || !busy->take()) return std::nullopt;
    return answering->makeError(request, vextor::Error::Busy);
  });

  model.paired.productId = productId;
  model.paired.deviceType = row.receiverDeviceType;
  model.paired.name = std::move(name);
  model.paired.serial = unitId;
  model.paired.linkUp = linkUp;
  model.paired.device = std::move(device);
  return model;
}

PairedDeviceModel pairedSupportedModel(unsigned slot, const SupportedModel& supported, std::string name, bool linkUp) {
  const uint16_t productId = static_cast<uint16_t>(supported.modelId & 0xFFFF);
  const uint32_t unitId = pairedDeviceUnitId(slot, productId);
  ModelDeviceOptions options;
  options.unitId = unitId;
  options.name = name.empty() ? simulatedModelName(supported) : name;
  ModelDevice made = modelDevice(supported, options);
  FirmwareIdentity identity = made.firmware->identity();
  setSerial(identity, unitId, slot);
  applyModelSerial(supported.modelId, identity);
  made.firmware->swap(identity);
  PairedDeviceModel model;
  model.keys = made.keys;
  model.firmware = made.firmware;
  model.hiResWheel = made.hiResWheel;
  model.thumbwheel = made.thumbwheel;
  model.dial = made.dial;
  model.leds = made.leds;
  made.device->addFeature(wirelessStatusFeature());
  if (supported.deviceType == kDeviceTypeKeyboard) {
    model.fnInversion = std::make_shared<Guarded<FnInversionState>>();
    made.device->addFeature(fnInversionHostsFeature(model.fnInversion));
    model.locks = std::make_shared<Guarded<uint8_t>>(0);
    made.device->addFeature(lockKeyStateFeature(model.locks));
  }
  model.paired.productId = productId;
  model.paired.deviceType = receiverDeviceType(supported.deviceType);
  model.paired.name = options.name;
  model.paired.serial = unitId;
  model.paired.linkUp = linkUp;
  model.paired.device = std::move(made.device);
  return model;
}

void givePivexWheel(PairedDeviceModel& model, unsigned slot, bool pivex, bool withTorque) {
  VextorDevice& device = *model.paired.device;
  model.pivex = std::make_shared<Guarded<PivexState>>();
  std::vector<uint8_t> indexes;
  if (pivex) indexes.push_back(device.addFeature(pivexFeature(model.pivex)));
  if (withTorque) indexes.push_back(device.addFeature(pivexTunableTorqueFeature(model.pivex)));
  model.pivexAnswers = std::make_shared<PivexAnswers>(model.paired.device, slot, std::move(indexes));
  model.pivexAnswers->install();
}

}  // namespace sim
