#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

#include <map>

#include "CrossPlatform/vurov/Source/Feature1B04SpecialKeys.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

namespace assignments {
namespace {

constexpr const char* kButtonTaskAssignments = "buttonTaskAssignments";

std::map<std::string, int>& instanceCounters() {
  static std::map<std::string, int> counters;
  return counters;
}

std::vector<const PerDeviceClassRow*>& registeredRows() {
  static std::vector<const PerDeviceClassRow*> rows;
  return rows;
}

}  // namespace

QBPerDeviceImplementation::QBPerDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : device_(device), row_(row) {
  const char* name = row_.logName().c_str();
  corv::trace(name, 2, "%s::initWithDevice self = 0x%08x, model Id = 0x%x", name,
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device_.modelId());
  onConnected(false);
  device_.deviceProperties().set(kButtonTaskAssignments, DeviceDefaultsBuilder::taskTypeMap(row_.taskTypeChanges));
  const int count = ++instanceCounters()[row_.logName()];
  corv::trace(name, 2, "There are %d instances of %s.", count, name);
}

QBPerDeviceImplementation::~QBPerDeviceImplementation() {
  const char* name = row_.logName().c_str();
  corv::trace(name, 2, "%s::dealloc", name);
  const int count = --instanceCounters()[row_.logName()];
  corv::trace(name, 2, "There are %d instances of %s.", count, name);
}

int QBPerDeviceImplementation::instanceCount(const std::string& logName) {
  auto found = instanceCounters().find(logName);
  return found == instanceCounters().end() ? 0 : found->second;
}

bool QBPerDeviceImplementation::isFeatureSupportedForDravikDevice(const PerDeviceClassRow& row,
                                                                  QBDravikDevice& device) {
  switch (row.feature) {
    case RequiredFeature::SpecialKeys:
      if (!isFeatureSupportedAs<vurov::IFeature1B04SpecialKeys>(device, 0x1B04)) return false;
      break;
    case RequiredFeature::Gestures:
      if (!isFeatureSupportedAs<vurov::IFeature6501Gestures>(device, 0x6501)) return false;
      break;
    case RequiredFeature::None:
      break;
  }
  return row.acceptsModel(device.modelId());
}

void QBPerDeviceImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  const char* name = row_.logName().c_str();
  corv::trace(name, 2, "%s::setupDevice", name);
}

void QBPerDeviceImplementation::onConnected(bool settingsRetained) {
  const char* name = row_.logName().c_str();
  corv::trace(name, 2, "%s::onConnected(settingsRetained = %d)", name, settingsRetained ? 1 : 0);
}

std::optional<plist::Dictionary> QBPerDeviceImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  if (!row_.defaults) return std::nullopt;
  const char* name = row_.className.c_str();
  corv::trace(name, 2, "%s::defaultFeatureSettings - applying default settings for device: 0x%08x", name,
              device_.modelId());
  return DeviceDefaultsBuilder(&device_).defaultSettings(*row_.defaults);
}

std::optional<plist::Array> QBPerDeviceImplementation::removedDeviceSettings() {
  if (!row_.defaults || row_.defaults->corrections.removed.empty()) return std::nullopt;
  return DeviceDefaultsBuilder::removedSettings(row_.defaults->corrections);
}

std::optional<plist::Array> QBPerDeviceImplementation::changedDeviceSettings(const plist::Dictionary& existing) {
  if (!row_.defaults || row_.defaults->corrections.resetTask < 0) return std::nullopt;
  return QBSettingsManager::changedDefaultTaskArrayForTaskForSettings(
      static_cast<std::uint32_t>(row_.defaults->corrections.resetTask), existing);
}

bool registerPerDeviceClass(const PerDeviceClassRow& row, PerDeviceMaker maker) {
  if (!maker) {
    maker = [](QBDravikDevice& device, const PerDeviceClassRow& classRow) {
      return std::make_shared<QBPerDeviceImplementation>(device, classRow);
    };
  }
  QBFeatureImplementationClass cls;
  cls.name = row.className;
  cls.featureID = row.pseudoId;
  cls.isFeatureSupportedForDravikDevice = [&row](QBDravikDevice& device) {
    return QBPerDeviceImplementation::isFeatureSupportedForDravikDevice(row, device);
  };
  cls.initWithDevice = [&row, maker](QBDravikDevice& device) { return maker(device, row); };
  RegisterFeatureImplementation registration(std::move(cls), row.pseudoId);
  registeredRows().push_back(&row);
  return true;
}

const std::vector<const PerDeviceClassRow*>& registeredPerDeviceClasses() { return registeredRows(); }

}  // namespace assignments
