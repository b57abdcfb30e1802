#pragma once
// The driver client of a gesture device whose surface is served by a nub: every call goes
// to the nub's event-service client, and the touch feature's mode to the device object's
// legacy touch feature task. A nub without a client drops the calls.
#include "Mac/Daemon/touch/TouchDriverClient.h"

class YMHIDNub;
class QBEventServiceClient;

namespace touch {

class NubDriverClient final : public TouchDriverClient {
 public:
  explicit NubDriverClient(YMHIDNub& nub) : nub_(nub) {}
  bool hasHidDevice() override;
  bool setTouchFeatureMode(int mode) override;
  void setTouchMode(uint32_t mode) override;
  void setPointerResolution(double resolution) override;
  void setWheelResolution(double resolution) override;
  void setPointerAccelerationPercent(int percent) override;
  void setPointerSpeedMultiplierPercent(int percent) override;
  void disableMouseButtonsButtonsToPrimary(uint32_t disable, uint32_t primary) override;
  void disableMouseWheel(bool disable) override;
  void postMouseButtonState(uint32_t button, uint8_t state) override;
  void postMouseButtonLockState(uint32_t button, uint8_t state) override;

 private:
  QBEventServiceClient* client() const;
  YMHIDNub& nub_;
};

}  // namespace touch
