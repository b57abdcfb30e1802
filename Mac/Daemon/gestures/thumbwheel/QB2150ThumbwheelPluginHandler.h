#pragma once
// The thumbwheel's handler for a task of an application plug-in: every gesture step of the
// thumbwheel becomes a thumbwheel event for the plug-in host, which filters it and hands
// it to the plug-in of the foreground application. The handler does nothing to the
// system itself.

#include <cstdint>
#include <string>

#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class QB2150ThumbwheelPluginHandler : public QBGestureHandlerBase {
 public:
  static constexpr std::int32_t handlerID() { return 616; }
  static constexpr int kMinimumSensitivity = 10;
  static constexpr int kMaximumSensitivity = 100;

  QB2150ThumbwheelPluginHandler(GestureDevice* device, std::string taskName);
  const char* className() const override { return "QB2150ThumbwheelPluginHandler"; }

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  bool canRepeat() const { return true; }
  // A Shift press and release, through the device's injector (none without a device that
  // runs tasks).
  void injectShiftKey();

  // The event the host gets for one step.
  QBPluginHost::Event2150Info eventFor(int eventType, int period, int dx) const;

  bool invertedHorizontal() const { return invertedHorizontal_; }
  int thumbwheelSensitivity() const { return thumbwheelSensitivity_; }
  const std::string& taskName() const { return taskName_; }

 private:
  bool invertedHorizontal_ = false;
  int thumbwheelSensitivity_ = 0;
  std::string taskName_;
};
