#include "Mac/Daemon/features/QB0005FeatureImplementation.h"

namespace {
vurov::IFeatureForceInclusion0005 forceInclusion0005;
RegisterFeatureImplementation registerQB0005(
    QBFeatureImplementationClass::of<QB0005FeatureImplementation>("QB0005FeatureImplementation"), 0x0005);
}  // namespace

QB0005FeatureImplementation::QB0005FeatureImplementation(QBDravikDevice& device)
    : QBFeatureImplementationFrame(device) {
  readDeviceType();
}

void QB0005FeatureImplementation::onConnected(bool) {
  if (deviceType_ == kUnknownType) readDeviceType();
}

void QB0005FeatureImplementation::readDeviceType() {
  if (!lookUpFeature()) return;
  vurov::Byte type = 0;
  if (!feature()->GetDeviceType(&type)) {
    corv::trace(kClassName, 1, "-- couldn't read the device type.");
    return;
  }
  deviceType_ = type;
  corv::trace(kClassName, 3, "-- device type %d (%s)", deviceType_,
              vurov::IFeature0005DeviceNameType::TypeName(static_cast<vurov::IFeature0005DeviceNameType::Type>(type)));
}
