#pragma once
// Tasks 621 and 622: zoom in or out with a held control through the image editor's zoom
// gesture (309): a begin with the data's initial delta, one step on the press and on every
// auto-repeat tick, an end on the release. Quick taps can be throttled: a press closer
// than the data's "minimumIntervalBetweenActions" seconds to the device's last release of
// either task is ignored; a held control is not.
//
// The time of the last release is the device property "lastZoomInOutActionTime", in
// seconds of the main loop's monotonic clock.

#include <memory>
#include <string_view>

#include "Mac/Daemon/actions/QBActionBase.h"

class GestureDevice;
class QBGestureHandlerPhotoshopZoom;

class QBZoomInOutAction : public QBActionBase {
 public:
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return true; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t) {
    return plist::Value::dict({{"name", "zoom"}, {"zoomMultiplicationFactor", 1.0}});
  }

  QBZoomInOutAction();
  ~QBZoomInOutAction() override;

  // The key press on a device as the gesture code sees it (the agent's form below wraps
  // its device object).
  void zoomKeyPress(GestureDevice& device, const AssignmentData& data, bool pressed, std::int32_t controlId,
                    bool zoomIn);
  void endGesture();
  QBGestureHandlerPhotoshopZoom* photoshopZoomHandler() const { return photoshopZoomHandler_.get(); }

 protected:
  void zoomKeyPressOnDevice(QBDravikDevice* device, const AssignmentData& data, bool pressed, std::int32_t controlId,
                            bool zoomIn);

 private:
  std::unique_ptr<GestureDevice> gestureDevice_;
  std::unique_ptr<QBGestureHandlerPhotoshopZoom> photoshopZoomHandler_;
};

class QBZoomInAction : public QBZoomInOutAction {
 public:
  static std::string_view className() { return "QBZoomInAction"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override {
    zoomKeyPressOnDevice(device, data, pressed, controlId, true);
  }
};

class QBZoomOutAction : public QBZoomInOutAction {
 public:
  static std::string_view className() { return "QBZoomOutAction"; }
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override {
    zoomKeyPressOnDevice(device, data, pressed, controlId, false);
  }
};
