#pragma once
// Tasks that turn a held button into a gesture source: while the button is held the
// device reports raw pointer movement, which the action feeds to a gesture handler (the
// vertical axis turned so that up is positive).
//   156 QBGestureButtonAction: the handler the control's gesture settings select;
//   623 QBPanHandlerAction: a free pan of its own that pans from the first movement.

#include <functional>
#include <memory>

#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/buttons/QB1B04KeyEventsProtocol.h"

class QBGestureHandlerBase;
class QB650xGesture_FreePan;
class DravikGestureDevice;
class QB1B04FeatureImplementation;

// Receives the raw movement of the held control for an action object.
class RawXYForwarder final : public QB1B04EventsProtocol2 {
 public:
  explicit RawXYForwarder(std::function<void(std::int32_t, std::int32_t)> onMovement)
      : onMovement_(std::move(onMovement)) {}
  void onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice*) override { onMovement_(dx, dy); }

 private:
  std::function<void(std::int32_t, std::int32_t)> onMovement_;
};

// The special-keys implementation of a device, or null.
QB1B04FeatureImplementation* specialKeysImplementation(QBDravikDevice* device);

class QBGestureButtonAction : public QBActionBase {
 public:
  static std::string_view className() { return "QBGestureButtonAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }

  QBGestureButtonAction();
  ~QBGestureButtonAction() override;
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  void onRawXY(std::int32_t x, std::int32_t y);

 private:
  std::shared_ptr<RawXYForwarder> forwarder_;
  QB1B04FeatureImplementation* keys_ = nullptr;
  QBGestureHandlerBase* gestureHandler_ = nullptr;
};

class QBPanHandlerAction : public QBActionBase {
 public:
  static std::string_view className() { return "QBPanHandlerAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }

  QBPanHandlerAction();
  ~QBPanHandlerAction() override;
  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  void onRawX(std::int32_t x, std::int32_t y);

 private:
  void ensureGesture(QBDravikDevice* device);
  std::shared_ptr<RawXYForwarder> forwarder_;
  QB1B04FeatureImplementation* keys_ = nullptr;
  std::unique_ptr<DravikGestureDevice> gestureDevice_;
  std::unique_ptr<QB650xGesture_FreePan> gestureHandler_;
};
