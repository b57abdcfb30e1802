#pragma once
// The legacy touch mouse's gesture device (touch feature 0x6120): configures the engine, the
// device's gesture fields and the driver from the user's touch-mouse settings, and performs
// the lower click's action.
#include "Mac/Daemon/touch/QBGestureDevice.h"

namespace touch {

class QBGestureDeviceMouse final : public QBGestureDevice {
 public:
  explicit QBGestureDeviceMouse(GestureDeviceEnvironment environment)
      : QBGestureDevice(0x6120, std::move(environment)) {}
  void setupDeviceGblSettings(const plist::Dictionary& deviceSettings,
                              const plist::Dictionary& globalSettings) override;
  const double* getXAccelerationCurve() const override;
  const double* getYAccelerationCurve() const override;
  void handleMouseButtonEventIsPressed(uint8_t button, bool pressed) override;
  int lowerClickAction() const { return lowerMouseClickAction; }
};

}  // namespace touch
