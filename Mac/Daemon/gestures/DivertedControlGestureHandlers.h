#pragma once
// The gesture handlers of a special-keys device: one handler per gesture task of its
// gesture-button controls, created when a settings pass first meets the task and set up
// after every pass; the gesture-button action asks for the handler of its control. The
// special-keys implementation makes them with the maker it is handed when it is made; their
// tasks run through the runner and the table it was made with.

#include <functional>
#include <map>
#include <memory>

#include "Mac/Daemon/buttons/QB1B04FeatureImplementation.h"
#include "Mac/Daemon/gestures/DravikGestureDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerBase.h"

class QBGestureHandlerFactory;

class DivertedControlGestureHandlers final : public QB1B04FeatureImplementation::GestureHandlers {
 public:
  // The handlers are made by `handlers`, which outlives them.
  DivertedControlGestureHandlers(QB1B04FeatureImplementation& keys, runloop::RunLoop& loop,
                                 const QBGestureHandlerFactory& handlers);

  void setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) override;
  void stopPendingGestures() override;

  // The handler of the control's gesture task; null without one.
  QBGestureHandlerBase* gestureHandlerForControlID(std::uint32_t controlId);

  // The maker of these handlers, on the main run loop, that the agent's composition hands
  // every special-keys implementation as it is made (QB1B04FeatureImplementation::maker);
  // the handlers come from `handlers`, which outlives every implementation.
  static QB1B04FeatureImplementation::GestureHandlersMaker maker(const QBGestureHandlerFactory& handlers);

 private:
  QB1B04FeatureImplementation& keys_;
  const QBGestureHandlerFactory& handlers_;
  DravikGestureDevice device_;
  std::map<std::int32_t, std::unique_ptr<QBGestureHandlerBase>> taskToHandler_;
};
