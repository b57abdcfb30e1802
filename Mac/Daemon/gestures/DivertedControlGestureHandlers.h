#pragma once
// The gesture handlers of a special-keys device: one handler per gesture task of its
// gesture-button controls, created when a settings pass first meets the task and set up
// after every pass; the gesture-button action asks for the handler of its control.

#include <functional>
#include <map>
#include <memory>

#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class DivertedControlGestureHandlers final : public QB1B04FeatureImplementation::GestureHandlers {
 public:
  DivertedControlGestureHandlers(QB1B04FeatureImplementation& keys, runloop::RunLoop& loop);

  void setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) override;
  void stopPendingGestures() override;

  // The handler of the control's gesture task; null without one.
  QBGestureHandlerBase* gestureHandlerForControlID(std::uint32_t controlId);

  // The device objects' step (DeviceObjectWiring::implementationMade) that hands each
  // special-keys implementation the maker of these handlers, on the main run loop.
  static std::function<void(QBFeatureImplementationProtocol&)> implementationStep();

 private:
  QB1B04FeatureImplementation& keys_;
  DravikGestureDevice device_;
  std::map<std::int32_t, std::unique_ptr<QBGestureHandlerBase>> taskToHandler_;
};
