#include "Mac/Daemon/devices/QBDeviceFactory.h"

#include <cstdio>
#include <stdexcept>

#include "CrossPlatform/vurov/Source/Feature0003FirmwareInfo.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyModels.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"

namespace {
constexpr const char* kTag = "QBDeviceFactory";

struct PidClass {
  std::uint32_t pid;
  QBDeviceFactory::DeviceClass cls;
};
constexpr PidClass kLegacyClasses[] = {
    {0xB00C, QBDeviceFactory::DeviceClass::LegacyTrackpadA}, {0xB00D, QBDeviceFactory::DeviceClass::LegacyTouchMouseA},
    {0xB010, QBDeviceFactory::DeviceClass::LegacyMouseA},    {0xB011, QBDeviceFactory::DeviceClass::LegacyMouseA},
    {0xB316, QBDeviceFactory::DeviceClass::LegacyKeyboardA}, {0xB318, QBDeviceFactory::DeviceClass::LegacyKeyboardA},
    {0xB317, QBDeviceFactory::DeviceClass::LegacyKeyboardB},
};

// Whether the live object's feature implementations are all made and it is of the model
// id (and of the unit id when that is not 0): only such an object answers for the model.
bool answersFor(const QBDravikDevice& object, std::uint32_t modelId, std::uint32_t unitId = 0) {
  return object.implementationsMade() && object.modelId() == modelId && (unitId == 0 || object.unitId() == unitId);
}

// The first live object that answers for the model id (and the unit id when it is not 0).
QBDravikDevice::Pointer liveObject(const LiveDeviceObjects& objects, std::uint32_t modelId, std::uint32_t unitId = 0) {
  for (const auto& object : objects.all())
    if (answersFor(*object, modelId, unitId)) return object;
  return nullptr;
}
}  // namespace

QBDeviceFactory::QBDeviceFactory(std::shared_ptr<LiveDeviceObjects> liveObjects) : liveObjects_(std::move(liveObjects)) {
  if (!liveObjects_) throw std::invalid_argument("the device factory needs the device manager's live objects");
}

QBDeviceFactory::DeviceClass QBDeviceFactory::classByPid(std::uint32_t pid) {
  for (const auto& entry : kLegacyClasses)
    if (entry.pid == pid) return entry.cls;
  return DeviceClass::QBDravikDevice;
}

const char* QBDeviceFactory::className(DeviceClass cls) {
  switch (cls) {
    case DeviceClass::LegacyTrackpadA: return "LegacyTrackpadA";
    case DeviceClass::LegacyTouchMouseA: return "LegacyTouchMouseA";
    case DeviceClass::LegacyMouseA: return "LegacyMouseA";
    case DeviceClass::LegacyKeyboardA: return "LegacyKeyboardA";
    case DeviceClass::LegacyKeyboardB: return "LegacyKeyboardB";
    case DeviceClass::QBDravikDevice: return "QBDravikDevice";
  }
  return "?";
}

QBDravikDevice::Pointer QBDeviceFactory::newDeviceWithSharedPtr(const std::shared_ptr<vurov::IDevice>& device,
                                                                const DeviceObjectWiring& wiring) {
  if (!device) return nullptr;
  if (classByPid(device->pid()) != DeviceClass::QBDravikDevice) return nullptr;
  auto object = QBDravikDevice::initWithDevicePtr(device, wiring);
  corv::trace(kTag, 3, "Created a device with a retainCount of: %ld", object.use_count());
  return object;
}

std::optional<plist::Dictionary> QBDeviceFactory::defaultSettingsByPid(std::uint32_t modelId, std::uint32_t unitId,
                                                                      const plist::Dictionary* existing) {
  corv::trace(kTag, 2, "defaultSettingsByPid: pid = 0x%08x, unitId = 0x%08x", modelId, unitId);
  // A legacy model's defaults are its class's, known before any object of it exists.
  if (classByPid(modelId) != DeviceClass::QBDravikDevice) return legacyDefaultSettings(modelId);
  auto object = liveObject(*liveObjects_, modelId, unitId);
  if (!object) return std::nullopt;
  return object->defaultDeviceSettings(existing);
}

bool QBDeviceFactory::defaultSettingsKnown(std::uint32_t modelId, std::uint32_t unitId) {
  // The legacy classes give their defaults at once; the others give those of the
  // device's object once it is made.
  return classByPid(modelId) != DeviceClass::QBDravikDevice || liveObject(*liveObjects_, modelId, unitId) != nullptr;
}

plist::Array QBDeviceFactory::changedSettingsByPid(std::uint32_t modelId, const plist::Dictionary& existing) {
  auto object = liveObject(*liveObjects_, modelId);
  return object ? object->changedDeviceSettings(existing) : plist::Array();
}

plist::Array QBDeviceFactory::removedSettingsByPid(std::uint32_t modelId) {
  auto object = liveObject(*liveObjects_, modelId);
  return object ? object->removedDeviceSettings() : plist::Array();
}

std::vector<std::string> QBDeviceFactory::unitIdSettingsKeys(std::uint32_t modelId) {
  if (classByPid(modelId) != DeviceClass::QBDravikDevice) return {};
  return QBDravikDevice::unitIdSettingsKeys();
}

void QBDeviceFactory::upgradeSettingsForPid(std::uint32_t modelId, plist::Dictionary& settings) {
  for (const auto& object : liveObjects_->all())
    if (answersFor(*object, modelId)) object->upgradeSettingsInDictionary(settings);
}

// ---- DeviceUtils ---------------------------------------------------------------------------

namespace DeviceUtils {

std::optional<std::string> receiverFirmwareVersion(const std::vector<vurov::Byte>& first,
                                                   const std::vector<vurov::Byte>& second) {
  if (first.size() < 7 || second.size() < 7) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%x.%x.%x", first[5], first[6], (second[5] << 8) | second[6]);
  return std::string(text);
}

bool getFirmwareVersion(const std::shared_ptr<vurov::IDevice>& device, std::string& version) {
  version.clear();
  if (!device) return false;
  if (auto firmware = library_device::feature<vurov::IFeature0003FirmwareInfo>(device))
    return firmware->GetFwFormattedVersion(&version);
  // A receiver of the older protocol: two reads of the firmware register.
  std::vector<vurov::Byte> replies[2];
  for (vurov::Byte sub = 1; sub <= 2; ++sub) {
    const std::vector<vurov::Byte> request{0x10, 0xFF, 0x81, 0xF1, sub, 0x00, 0x00};
    device->sendSynchronousCommand(request, replies[sub - 1], vurov::Cached::No, {});
    if (replies[sub - 1].size() < 7) {
      corv::trace("VurovUtils", 0, "Command response is too short");
      return false;
    }
  }
  auto text = receiverFirmwareVersion(replies[0], replies[1]);
  if (!text) return false;
  version = *text;
  return true;
}

std::uint32_t getDeviceId(const std::shared_ptr<vurov::IDevice>& device) {
  if (!device) return 0;
  if (auto firmware = library_device::feature<vurov::IFeature0003FirmwareInfo>(device)) {
    std::uint32_t model = 0;
    if (firmware->GetModelId(&model) && model != 0) return model;
  }
  return device->pid();
}

std::uint32_t getDeviceExtendedModelId(const std::shared_ptr<vurov::IDevice>& device) {
  auto firmware = library_device::feature<vurov::IFeature0003FirmwareInfo>(device);
  std::uint32_t extended = 0;
  if (!firmware || !firmware->GetExtendedModelId(&extended, vurov::Cached::Yes)) return 0;
  return extended;
}

int getDevicebusType(const std::shared_ptr<vurov::IDevice>& device) {
  auto firmware = library_device::feature<vurov::IFeature0003FirmwareInfo>(device);
  std::uint32_t transport = 0;
  if (!firmware ||
      !firmware->GetEntityCount(nullptr, nullptr, &transport, nullptr, nullptr, nullptr, nullptr, vurov::Cached::Yes))
    return 6;
  if (transport & 0x1) return 2;
  if (transport & 0x2) return 3;
  return 6;
}

}  // namespace DeviceUtils
