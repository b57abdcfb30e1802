#pragma once
// The root of every gesture and thumbwheel handler: the operations the owners of held
// controls call. Owners create a handler with its device, apply settings, send events
// in the order start (1), movements (2), end (3), and call stopPendingGesture when a
// gesture must be completed at once or requestCancel when it is abandoned.
//
// Event arguments: index in the gesture-button feature's table (0 from other sources);
// gesture id (the held control's id, 46 thumbwheel, 215 virtual gesture button,
// 19000/19001 dial free spin/ratchet, 10000 + control for gesture-button gestures);
// event type; period in ms; dx; dy (positive upwards); distance and angle.

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include "Mac/Daemon/devices/QBActionProtocol.h"
#include "Mac/Daemon/gestures/GestureDevice.h"
#include "Platform/plist/Value.h"

namespace input {
class OutputQueue;
class QBInjector;
}

namespace gestureid {
constexpr unsigned kThumbwheel = 46;
constexpr unsigned kVirtualGestureButton = 215;
constexpr unsigned kDialFreeSpin = 19000;
constexpr unsigned kDialRatchet = 19001;
}  // namespace gestureid

namespace gesturetype {
constexpr int kStart = 1;
constexpr int kMovement = 2;
constexpr int kEnd = 3;
}  // namespace gesturetype

class QBGestureHandlerBase {
 public:
  explicit QBGestureHandlerBase(GestureDevice* device) : device_(device) {}
  virtual ~QBGestureHandlerBase() = default;
  QBGestureHandlerBase(const QBGestureHandlerBase&) = delete;
  QBGestureHandlerBase& operator=(const QBGestureHandlerBase&) = delete;

  static constexpr std::int32_t handlerID() { return -1; }
  // The class's name, for logs and for the factory's table.
  virtual const char* className() const = 0;

  virtual void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned /*index*/, unsigned /*gesture*/,
                                                                int /*eventType*/, int /*period*/, int /*dx*/,
                                                                int /*dy*/, int /*dist*/, int /*angle*/) {}
  virtual void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
      unsigned index, unsigned gesture, int eventType, int period, int dx, int dy, int dist, int angle,
      const AssignmentData& /*data*/) {
    onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx, dy, dist, angle);
  }
  virtual void setupDevicePidDictContext(GestureDevice* /*device*/, const plist::Dictionary& /*settings*/,
                                         int /*context*/) {}
  // Null for none.
  virtual plist::Value gestureProperties() const { return {}; }
  virtual void requestCancel() {}
  virtual void stopPendingGesture() {}

  std::int8_t triggerStyle() const { return triggerStyle_; }
  void setTriggerStyle(std::int8_t style) { triggerStyle_ = style; }

  GestureDevice* dravikDevice() const { return device_; }

 protected:
  // The desktop commands of the device's tasks; null without a device that runs tasks.
  input::DesktopCommands* desktopCommands() const { return device_ ? device_->desktopCommands() : nullptr; }
  // The output queue of the device's injector factory, which the handler's keys and chords
  // go to; null without a device (then nothing is posted).
  input::OutputQueue* outputQueue() const;
  // A new injector (of unit, width and height 1) of the device's injector factory; none
  // without a device (then nothing is posted through it).
  std::unique_ptr<input::QBInjector> newInjector() const;
  // Monotonic time of the device's loop in ns.
  std::uint64_t nowNs() const;
  // Whole milliseconds since a time taken with nowNs(); a time of 0 gives a very large value.
  std::int64_t msSince(std::uint64_t thenNs) const;

 private:
  GestureDevice* device_;
  std::int8_t triggerStyle_ = 0;
};

// "Fn" settings-group context of gesture analytics: 0 outside the group, in it 2 for the
// virtual gesture button, else 1.
int gestureAnalyticsContext(GestureDevice* device, unsigned gestureId);
