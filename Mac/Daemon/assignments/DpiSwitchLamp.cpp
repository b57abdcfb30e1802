#include "Mac/Daemon/assignments/DpiSwitchLamp.h"

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/features/QB1300FeatureImplementation.h"

namespace assignments {
namespace {

class LedImplementationLamp : public DeviceLamp {
 public:
  explicit LedImplementationLamp(QB1300FeatureImplementation& led) : led_(led) {}
  void enableLED() override { led_.enableLED(); }
  void enableLEDWithDefaultTimeout() override { led_.enableLEDWithDefaultTimeout(); }
  void disableLED() override { led_.disableLED(); }

 private:
  QB1300FeatureImplementation& led_;
};

// A missing key reads as false; a number is true when it is not zero.
bool readsAsTrue(const plist::Dictionary& settings, const char* key) {
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}

}  // namespace

std::unique_ptr<DeviceLamp> ledControlLamp(QBDravikDevice& device) {
  auto* led = dynamic_cast<QB1300FeatureImplementation*>(device.getFeatureImplementationForFeatureID(0x1300));
  if (!led) return nullptr;
  return std::make_unique<LedImplementationLamp>(*led);
}

void followDpiSwitch(DeviceLamp* lamp, const plist::Dictionary& deviceSettings) {
  if (!lamp) return;
  if (!readsAsTrue(deviceSettings, "DPISwitchToggle")) {
    lamp->disableLED();
  } else if (readsAsTrue(deviceSettings, "DPISwitchPrecisionMode")) {
    lamp->enableLED();
  } else {
    lamp->enableLEDWithDefaultTimeout();
  }
}

}  // namespace assignments
