#include "Mac/Daemon/assignments/QBMouseDeviceImplementation.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

constexpr const char* kTag = QBMouseDeviceImplementation::kClassName;
constexpr const char* kSecondaryClickValue = "secondaryClickValue";
constexpr std::uint32_t kLeftClick = 0x50;
constexpr std::uint32_t kRightClick = 0x51;
constexpr int kDeviceTypeMouse = 3;

int g_nInstances = 0;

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

namespace {
const bool registered =
    registerPerDeviceClass(mouseDeviceClass(), [](QBDravikDevice& device, const PerDeviceClassRow& row) {
      return std::make_shared<QBMouseDeviceImplementation>(device, row);
    });
}  // namespace

QBMouseDeviceImplementation::QBMouseDeviceImplementation(QBDravikDevice& device, const PerDeviceClassRow& row)
    : device_(device), row_(row) {
  corv::trace(kTag, 2, "QBMouseDeviceImplementation::initWithDevice self = 0x%x, PID = 0x%08x, unitId = 0x%08x",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)), device_.modelId(), device_.unitId());
  onConnected(false);
  corv::trace(kTag, 2, "There are %d instances of QBMouseDeviceImplementation.", ++g_nInstances);
}

QBMouseDeviceImplementation::~QBMouseDeviceImplementation() {
  corv::trace(kTag, 2, "QBMouseDeviceImplementation::dealloc");
  deInit();
  corv::trace(kTag, 2, "There are %d instances of QBMouseDeviceImplementation.", --g_nInstances);
}

int QBMouseDeviceImplementation::instanceCount() { return g_nInstances; }

void QBMouseDeviceImplementation::onConnected(bool settingsRetained) {
  corv::trace(kTag, 2, "QBMouseDeviceImplementation::onConnected(settingsRetained = %d)", settingsRetained ? 1 : 0);
  if (settingsRetained) return;
  corv::trace(kTag, 2, "-- clearing properties cache.");
  resetCachedProperties();
}

void QBMouseDeviceImplementation::setupDevicePidDictContext(const plist::Dictionary&,
                                                            const plist::Dictionary& deviceSettings, int) {
  corv::trace(kTag, 2, "QBMouseDeviceImplementation::setupDevice");
  if (!needSetupDeviceForKeysInDictionary({kSecondaryClickValue}, deviceSettings)) {
    corv::trace(kTag, 3,
                "-- left/right button swap setting has not changed. No need to swap buttons on the device.");
    return;
  }
  if (!device_.getFeatureImplementationForFeatureID(0x1B04)) {
    corv::trace(kTag, 3,
                "QBMouseDeviceImplementation::setupDevice - we don't yet have a feature 1B04. Most likely the device "
                "is not connected.");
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
  if (!left || !right) resetCachedProperties();
}

bool QBMouseDeviceImplementation::remapButtonToButton(std::uint32_t controlId, std::uint32_t target) {
  auto* keys = dynamic_cast<QB1B04FeatureImplementation*>(device_.getFeatureImplementationForFeatureID(0x1B04));
  if (!keys || !keys->specialKeys()) return false;
  return keys->specialKeys()->configuration().remapButtonToButton(controlId, target);
}

std::optional<plist::Dictionary> QBMouseDeviceImplementation::defaultFeatureSettings(const plist::Dictionary*) {
  corv::trace(kTag, 2, "QBMouseDeviceImplementation::defaultFeatureSettings - applying default settings for device: 0x%08x",
              device_.modelId());
  return plist::Dictionary{{"secondaryClick", true}, {kSecondaryClickValue, 5}, {kDaemonKeyScrollDirectionNatural, false}};
}

}  // namespace assignments
