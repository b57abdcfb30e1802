/*
 * Declares handlers that turn one control's movement into zooming, each with its own injector and
 * its own state between events. Movement comes in through the event callback, and
 * stopPendingGesture feeds an end through that same callback. The zoom handler tracks net movement
 * and whether a gesture is running, and can take a per-assignment factor along with an event. The
 * handler at the cursor tracks whether Option is down instead, and its destructor uses that to
 * release the key.
 */
#pragma once
// Zoom with a held control, the thumbwheel or the dial:
//   304 Zoom: the system's magnification gesture (begin, change, end; a stop ends it as
//       cancelled) once the net movement passes a start threshold;
//   309 PhotoshopZoom: the magnification gesture from the raw movement;
//   314 PhotoshopZoomAtCursor: Option held from start to end, vertical scroll steps.
// Option is never left held after the gesture: the end, a stop or the handler's end
// releases it.

#include <memory>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"
#include "Platform/input/QBInjector.h"

class QBGestureHandlerZoom : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerZoom, 304)
 public:
  explicit QBGestureHandlerZoom(GestureDevice* device);
  static plist::Value defaultAssignmentDataForTask(std::int32_t) {
    return plist::Value::dict({{"name", "zoom"}, {"zoomMultiplicationFactor", 1.0}});
  }
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(unsigned index, unsigned gesture,
                                                                          int eventType, int period, int dx, int dy,
                                                                          int dist, int angle,
                                                                          const AssignmentData& data) override;
  plist::Value gestureProperties() const override;
  void stopPendingGesture() override;

  // Integer division makes this fall in whole steps as sensitivity rises: 9 at 0, 6 at 55 and 3 at
  // 100. Net movement must exceed the value, not just reach it.
  int thumbwheelGestureStartThreshold() const { return 3 + (100 - thumbwheelSensitivity_) / 15; }
  // Linear in the sensitivity: 0.003125 at 0, 0.0140625 at 45 and 0.025 at 90, and it keeps rising
  // above 90.
  double factor() const { return 0.003125 + thumbwheelSensitivity_ * (0.025 - 0.003125) / 90.0; }
  static double applyXAccelerationCurve(double x);
  void setInvertedHorizontal(bool inverted) { horizontalFactor_ = inverted ? -1 : 1; }
  // Applied to the injected scale after the filter, so it affects neither the threshold nor the
  // filter's contents.
  double scaleMultiplier = 1.0;
  bool gestureStarted() const { return gestureStarted_; }

 private:
  std::unique_ptr<input::QBInjector> injector_;
  int sigmaX_ = 0;
  bool gestureStarted_ = false;
  // 1 or -1 for the direction between events; an assignment factor above 1 enlarges it for the
  // length of one event.
  int horizontalFactor_ = 1;
  // Set by a stop and read by the end event to send a cancelled phase; a new begin clears it.
  bool cancelRequested_ = false;
  gesture::LowPassFilter<double, 4, gesture::Identity<double>, gesture::WeightIncreasing> lowPassFilter_;
  int thumbwheelSensitivity_ = 0;
};

class QBGestureHandlerPhotoshopZoom : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerPhotoshopZoom, 309)
 public:
  explicit QBGestureHandlerPhotoshopZoom(GestureDevice* device);
  static plist::Value defaultAssignmentDataForTask(std::int32_t) { return plist::Dictionary{}; }
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  plist::Value gestureProperties() const override;
  void stopPendingGesture() override;
  // Public because the zoom key action sets it right after creating the handler, before sending
  // the begin.
  double scaleMultiplier = 1.0;

 private:
  std::unique_ptr<input::QBInjector> injector_;
  bool cancelRequested_ = false;
};

class QBGestureHandlerPhotoshopZoomAtCursor : public QBGestureHandlerBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerPhotoshopZoomAtCursor, 314)
 public:
  explicit QBGestureHandlerPhotoshopZoomAtCursor(GestureDevice* device);
  ~QBGestureHandlerPhotoshopZoomAtCursor() override;
  static plist::Value defaultAssignmentDataForTask(std::int32_t) { return plist::Dictionary{}; }
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  plist::Value gestureProperties() const override;
  void stopPendingGesture() override;

  // Expects a magnitude of 0 or more, as d picks a table column.
  double applyAcceleration(int d) const;
  bool horizontalNatural = true;
  double thumbwheelSensitivity = 55.0;
  bool optionHeld() const { return optionHeld_; }

 private:
  void holdOption(bool press);
  std::unique_ptr<input::QBInjector> injector_;
  // Follows what was last asked of holdOption, even if no device injector was there to post the
  // key.
  bool optionHeld_ = false;
};
