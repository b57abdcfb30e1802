#include "Mac/Daemon/gestures/DivertedControlGestureHandlers.h"

#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

DivertedControlGestureHandlers::DivertedControlGestureHandlers(QB1B04FeatureImplementation& keys, runloop::RunLoop& loop)
    : keys_(keys), device_(keys.dravikDeviceObject(), loop) {}

void DivertedControlGestureHandlers::setupDevicePidDictContext(const plist::Dictionary& deviceSettings, int context) {
  QB1B04DivertedControls* special = keys_.specialKeys();
  if (!special) return;
  for (const auto& [control, task] : special->keys().controlTasks()) {
    const auto gestureTask = keys_.gestureTaskForControl(control);
    if (!gestureTask || taskToHandler_.count(*gestureTask)) continue;
    if (auto handler = QBGestureHandlerFactory::sharedInstance().newHandlerImplementationWithDravikDevice(*gestureTask,
                                                                                                          &device_)) {
      taskToHandler_[*gestureTask] = std::move(handler);
    }
  }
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

std::function<void(QBFeatureImplementationProtocol&)> DivertedControlGestureHandlers::implementationStep() {
  return [](QBFeatureImplementationProtocol& implementation) {
    auto* keys = dynamic_cast<QB1B04FeatureImplementation*>(&implementation);
    if (!keys) return;
    keys->setGestureHandlersMaker(
        [](QB1B04FeatureImplementation& keys) -> std::unique_ptr<QB1B04FeatureImplementation::GestureHandlers> {
          return std::make_unique<DivertedControlGestureHandlers>(keys, keys.dravikDeviceObject().mainLoop());
        });
  };
}
