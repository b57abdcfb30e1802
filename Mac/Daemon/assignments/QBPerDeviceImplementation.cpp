#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

#include <map>

#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"
#include "Mac/Daemon/features/QBDeviceIdentity.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/features/QBFeatureImplementationFrame.h"

namespace assignments {
namespace {

constexpr const char* kButtonTaskAssignments = "buttonTaskAssignments";

std::map<std::string, int>& instanceCounters() {
  static std::map<std::string, int> counters;
  return counters;
}

constexpr int kNameAndType = 0x0005;

}  // namespace

QBPerDeviceImplementation::QBPerDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : device_(device), row_(row) {
  const std::string& initName = row_.initLogClass.empty() ? row_.logName() : row_.initLogClass;
  const std::string initText =
      row_.initLogClass.empty() ? operationText("initWithDevice", "initWithDevice:") : initName + "::initWithDevice";
  if (row_.logsCreation) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    corv::trace(row_.tagName().c_str(), 2, row_.initFormat, initText.c_str(),
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device_.modelId(), device_.unitId());
#pragma GCC diagnostic pop
  }
  if (row_.connectsOnInit) onConnected(false);
  plist::Dictionary& properties = device_.deviceProperties();
  if (row_.publishesTaskTypes)
    properties.set(kButtonTaskAssignments, DeviceDefaultsBuilder::taskTypeMap(row_.taskTypeChanges));
  for (const auto& entry : row_.deviceProperties) properties.set(entry.key, entry.value);
  if (!row_.countsInstances) return;
  const int count = ++instanceCounters()[row_.counterName()];
  corv::trace(row_.tagName().c_str(), 2, "There are %d instances of %s.", count, initName.c_str());
}

QBPerDeviceImplementation::~QBPerDeviceImplementation() {
  if (!row_.countsInstances) return;
  const char* name = row_.logName().c_str();
  corv::trace(row_.tagName().c_str(), 2, "%s", operationText("dealloc", "dealloc").c_str());
  const int count = --instanceCounters()[row_.counterName()];
  corv::trace(row_.tagName().c_str(), 2, "There are %d instances of %s.", count, name);
}

std::string QBPerDeviceImplementation::operationText(const char* operation, const char* selector) const {
  switch (row_.logStyle) {
    case LogStyle::Method:
      return "-[" + row_.logName() + " " + selector + "]";
    case LogStyle::Bare:
      return operation;
    case LogStyle::ClassOperation:
      break;
  }
  return row_.logName() + "::" + operation;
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
    case RequiredFeature::Thumbwheel:
      if (!isFeatureSupportedAs<vurov::IFeature2150Thumbwheel>(device, 0x2150)) return false;
      break;
    case RequiredFeature::DeviceType: {
      auto* source = dynamic_cast<QBDeviceTypeSource*>(device.getFeatureImplementationForFeatureID(kNameAndType));
      return source && source->deviceType() == row.deviceType;
    }
    case RequiredFeature::None:
      break;
  }
  return row.acceptsModel(device.modelId());
}

void QBPerDeviceImplementation::setupDevicePidDictContext(const plist::Dictionary&, const plist::Dictionary&, int) {
  if (row_.quietLifecycle) return;
  corv::trace(row_.tagName().c_str(), 2, "%s", operationText("setupDevice", "setupDevice:pid_dict:context:").c_str());
}

void QBPerDeviceImplementation::onConnected(bool settingsRetained) {
  if (row_.quietLifecycle) return;
  corv::trace(row_.tagName().c_str(), 2, "%s(settingsRetained = %d)",
              operationText("onConnected", "onConnected:").c_str(), settingsRetained ? 1 : 0);
}

std::optional<plist::Dictionary> QBPerDeviceImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  if (!row_.defaults) return plist::Dictionary();
  if (row_.logsDefaults)
    corv::trace(row_.tagName().c_str(), 2, "%s - applying default settings for device: 0x%08x",
                operationText("defaultFeatureSettings", "defaultFeatureSettings:").c_str(), device_.modelId());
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

std::optional<plist::Dictionary> QBPerDeviceImplementation::defaultNewProfileSettings(
    const plist::Dictionary& deviceSettings) {
  if (row_.lockedProfileKeys.empty()) return std::nullopt;
  plist::Dictionary locked;
  for (const auto& key : row_.lockedProfileKeys)
    if (const plist::Value* value = deviceSettings.get(key)) locked.set(key, *value);
  return plist::Dictionary{{"pointAndScrollLockedState", true},
                           {"pointAndScrollAppSpecificPreviouslyActivated", false},
                           {"lockedSettings", std::move(locked)}};
}

bool PerDeviceClasses::add(const PerDeviceClassRow& row, PerDeviceMaker maker) {
  rows_.push_back(&row);
  if (maker) makers_[&row] = std::move(maker);
  return true;
}

std::shared_ptr<QBFeatureImplementationProtocol> PerDeviceClasses::make(const PerDeviceClassRow& row,
                                                                        QBDravikDevice& device) const {
  auto found = makers_.find(&row);
  if (found == makers_.end()) return std::make_shared<QBPerDeviceImplementation>(device, row);
  return found->second(device, row);
}

std::shared_ptr<QBFeatureImplementationProtocol> makePerDeviceInstance(const PerDeviceClassRow& row,
                                                                       QBDravikDevice& device) {
  return builtInPerDeviceClasses().make(row, device);
}

const std::vector<const PerDeviceClassRow*>& registeredPerDeviceClasses() { return builtInPerDeviceClasses().rows(); }

QBFeatureImplementationClass perDeviceFeatureClass(const PerDeviceClassRow& row) {
  QBFeatureImplementationClass cls;
  cls.name = row.className;
  cls.featureID = row.pseudoId;
  cls.isFeatureSupportedForDravikDevice = [&row](FeatureDeviceServices& device) {
    return QBPerDeviceImplementation::isFeatureSupportedForDravikDevice(row, device.deviceObject());
  };
  cls.initWithDevice = [&row](FeatureDeviceServices& device) {
    return makePerDeviceInstance(row, device.deviceObject());
  };
  return cls;
}

}  // namespace assignments
