#pragma once
// The touch gesture device of a legacy touch product, as the legacy path drives it: its
// surface geometry, touch frames, start and stop, and the switch between raw touch
// reporting and the device's own mode. The agent supplies the implementation through
// LegacyContext::makeGestureDevice; without one a touch product has no gesture device.

#include <array>
#include <cstdint>
#include <span>

#include "Mac/Daemon/devices/legacy/YMHIDDevice.h"

class YMHIDNub;

class LegacyGestureDevice : public QBGestureDevice {
 public:
  virtual void setNub(YMHIDNub* nub) = 0;
  virtual void setDeviceMaxXMaxYResXResYOrgQuadrant(int maxX, int maxY, int resX, int resY, int quadrant) = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void processReport(std::span<const uint8_t> touchData, uint16_t mode, uint64_t time, uint16_t x, uint16_t y,
                             uint8_t buttons) = 0;
  virtual void enableFingerProcessing() = 0;
  virtual void enableNativeMode() = 0;
  virtual uint16_t featureId() const = 0;
};
