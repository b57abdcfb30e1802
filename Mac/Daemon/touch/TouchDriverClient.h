#pragma once
// What a gesture device asks of its surface's filter driver: touch modes, resolutions,
// pointer speed, suppressed buttons and wheel, and button presses at driver level. The
// agent's implementation goes through the nub's event-service client (NubDriverClient);
// tests record.
#include <cstdint>

namespace touch {

class TouchDriverClient {
 public:
  virtual ~TouchDriverClient() = default;
  // False when there is no HID device behind the nub: finger processing is not switched.
  virtual bool hasHidDevice() = 0;
  // Sets the legacy touch feature task's reporting mode; false when the device has no
  // such task (the touch mode is used instead).
  virtual bool setTouchFeatureMode(int mode) = 0;
  virtual void setTouchMode(uint32_t mode) = 0;
  virtual void setPointerResolution(double resolution) = 0;
  virtual void setWheelResolution(double resolution) = 0;
  virtual void setPointerAccelerationPercent(int percent) = 0;
  virtual void setPointerSpeedMultiplierPercent(int percent) = 0;
  virtual void disableMouseButtonsButtonsToPrimary(uint32_t disable, uint32_t primary) = 0;
  virtual void disableMouseWheel(bool disable) = 0;
  virtual void postMouseButtonState(uint32_t button, uint8_t state) = 0;
  virtual void postMouseButtonLockState(uint32_t button, uint8_t state) = 0;
};

}  // namespace touch
