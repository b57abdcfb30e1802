#include "Mac/Daemon/assignments/QBMouseDeviceImplementation.h"
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include <map>
#include <string>

namespace assignments {
namespace {

constexpr const char* kSecondaryClickValue = "secondaryClickValue";
constexpr std::uint32_t kLeftClick = 0x50;
constexpr std::uint32_t kRightClick = 0x51;
constexpr int kDeviceTypeMouse = 3;

// Live instances by class.
std::map<std::string, int>& instanceCounters() {
  static std::map<std::string, int> counters;
  return counters;
}

}  // namespace

const PerDeviceClassRow& mouseDeviceClass() {
  static const PerDeviceClassRow row{
      .className = QBMouseDeviceImplementation::kClassName,
      .pseudoId = 0x6502,
      .feature = RequiredFeature::DeviceType,
      .publishesTaskTypes = false,
      .deviceType = kDeviceTypeMouse,
  };
  return row;
}

std::shared_ptr<QBFeatureImplementationProtocol> makeButtonSwapDevice(QBDravikDevice& device,
                                                                      const PerDeviceClassRow& row) {
  return std::make_shared<QBMouseDeviceImplementation>(device, row);
}

namespace {

}  // namespace

QBMouseDeviceImplementation::QBMouseDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : device_(device), row_(row) {
  corv::trace(className(), 2, "%s::initWithDevice self = 0x%x, PID = 0x%08x, unitId = 0x%08x", className(),
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device_.modelId(), device_.unitId());
  onConnected(false);
  corv::trace(className(), 2, "There are %d instances of %s.", ++instanceCounters()[row_.className], className());
}

QBMouseDeviceImplementation::~QBMouseDeviceImplementation() {
  corv::trace(className(), 2, "%s::dealloc", className());
  deInit();
  corv::trace(className(), 2, "There are %d instances of %s.", --instanceCounters()[row_.className], className());
}

int QBMouseDeviceImplementation::instanceCount(const std::string& className) {
  auto found = instanceCounters().find(className);
  return found == instanceCounters().end() ? 0 : found->second;
}

void QBMouseDeviceImplementation::onConnected(bool settingsRetained) {
  corv::trace(className(), 2, "%s::onConnected(settingsRetained = %d)", className(), settingsRetained ? 1 : 0);
  if (settingsRetained) return;
  corv::trace(className(), 3, "-- clearing properties cache.");
  resetCachedProperties();
}

void QBMouseDeviceImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                            const plist::Dictionary& deviceSettings, int) {
  corv::trace(className(), 2, "%s::setupDevice", className());
  if (!needSetupDeviceForKeysInDictionary({kSecondaryClickValue}, deviceSettings)) {
    corv::trace(className(), 3,
                "-- left/right button swap setting has not changed. No need to swap buttons on the device.");
    return;
  }
  if (!device_.getFeatureImplementationForFeatureID(0x1B04)) {
    corv::trace(className(), 3,
                "%s::setupDevice - we don't yet have a feature 1B04. Most likely the device is not connected.",
                className());
    // Nothing was written: the value is applied at the next setup.
    resetCachedProperties();
    return;
  }
  const plist::Value* value = deviceSettings.get(kSecondaryClickValue);
  if (!value) return;
  const bool swapped = value->readInteger().value_or(0) == kSwappedButtons;
  // Both controls every time: an unswapped value also undoes an earlier swap.
  const bool left = remapButtonToButton(kLeftClick, swapped ? kRightClick : kLeftClick);
  const bool right = remapButtonToButton(kRightClick, swapped ? kLeftClick : kRightClick);
  // A write that did not reach the device is tried again at the next setup.
  if (!left || !right) resetCachedProperties();
}

bool QBMouseDeviceImplementation::remapButtonToButton(std::uint32_t controlId, std::uint32_t target) {
  auto* keys = dynamic_cast<QB1B04FeatureImplementation*>(device_.getFeatureImplementationForFeatureID(0x1B04));
  if (!keys || !keys->specialKeys()) return false;
  return keys->specialKeys()->configuration().remapButtonToButton(controlId, target);
}

std::optional<plist::Dictionary> QBMouseDeviceImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  corv::trace(className(), 2, "%s::defaultFeatureSettings - applying default settings for device: 0x%08x",
              className(), device_.modelId());
  return plist::Dictionary{{"secondaryClick", true}, {kSecondaryClickValue, 5}, {kDaemonKeyScrollDirectionNatural, false}};
}

bool enterQBMouseDeviceClasses(PerDeviceClasses& classes) {
  return classes.add(mouseDeviceClass(), makeButtonSwapDevice);
}

}  // namespace assignments
