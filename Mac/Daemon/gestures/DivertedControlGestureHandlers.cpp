/*
 * Keeps gesture handlers for diverted controls in a map keyed by gesture task, all working on one
 * DravikGestureDevice owned here. A settings pass fills the map, and lookups go from control to
 * task to handler.
 */
#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

// device_ is declared before taskToHandler_, so the handlers are destroyed first and can still use
// the device in their destructors. Keep that order.
DivertedControlGestureHandlers::DivertedControlGestureHandlers(QB1B04FeatureImplementation& keys,
                                                               runloop::RunLoop& loop,
                                                               const QBGestureHandlerFactory& handlers)
    : keys_(keys),
      handlers_(handlers),
      device_(keys.dravikDeviceObject(), loop, keys.taskRunner(), keys.runningActions()) {}

void DivertedControlGestureHandlers::setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) {
  QB1B04DivertedControls* special = keys_.specialKeys();
  if (!special) return;
  for (const auto& [control, task] : special->keys().controlTasks()) {
    const auto gestureTask = keys_.gestureTaskForControl(control);
    // Controls may share a gesture task: two controls with the same task get one handler. A task
    // the factory makes no handler for is not stored, so the next pass asks again.
    if (!gestureTask || taskToHandler_.count(*gestureTask)) continue;
    if (auto handler = handlers_.newHandlerImplementationWithDravikDevice(*gestureTask, &device_)) {
      taskToHandler_[*gestureTask] = std::move(handler);
    }
  }
  // Includes handlers from earlier passes, even if no control uses their task now.
  for (auto& [task, handler] : taskToHandler_) handler->setupDevicePidDictContext(&device_, deviceSettings, context);
}

void DivertedControlGestureHandlers::stopPendingGestures() {
  for (auto& [task, handler] : taskToHandler_) handler->stopPendingGesture();
}

QBGestureHandlerBase* DivertedControlGestureHandlers::gestureHandlerForControlID(std::uint32_t controlId) {
  const auto task = keys_.gestureTaskForControl(controlId);
  if (!task) return nullptr;
  auto it = taskToHandler_.find(*task);
  return it == taskToHandler_.end() ? nullptr : it->second.get();
}

QB1B04FeatureImplementation::GestureHandlersMaker DivertedControlGestureHandlers::maker(
    const QBGestureHandlerFactory& handlers) {
  using Made = std::unique_ptr<QB1B04FeatureImplementation::GestureHandlers>;
  return [&handlers](QB1B04FeatureImplementation& keys) -> Made {
    return std::make_unique<DivertedControlGestureHandlers>(keys, keys.dravikDeviceObject().mainLoop(), handlers);
  };
}
