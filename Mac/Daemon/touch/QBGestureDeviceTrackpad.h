#pragma once
// The legacy touchpad's gesture device (touch feature 0x6150): configures the engine, the
// device's gesture fields and the driver from the user's touchpad settings.
#include "Mac/Daemon/touch/QBGestureDevice.h"

namespace touch {

class QBGestureDeviceTrackpad final : public QBGestureDevice {
 public:
  explicit QBGestureDeviceTrackpad(GestureDeviceEnvironment environment)
      : QBGestureDevice(0x6150, std::move(environment)) {}
  void setupDeviceGblSettings(const plist::Dictionary& deviceSettings,
                              const plist::Dictionary& globalSettings) override;
  const double* getXAccelerationCurve() const override;
  const double* getYAccelerationCurve() const override;
};

}  // namespace touch
