// The table of a device object's running stateful actions, by task id, which the task
// runner (DeviceTaskRunner.h) fills and empties. While a stateful action runs or a gesture
// asks for it, switches of the frontmost application wait and are replayed after.

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/QBActionProtocol.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Platform/runloop/RunLoop.h"

namespace {
constexpr const char* kTag = "QBDravikDevice";
}  // namespace

void QBDravikDevice::startStatefulAction(std::int32_t taskId, std::unique_ptr<QBActionProtocol> action,
                                         const plist::Value& data, std::int32_t controlId) {
  if (!action) return;
  corv::trace(kTag, 2, "-- adding handler to stateful handler dictionary");
  QBActionProtocol& started = *action;
  statefulHandlers_[taskId] = std::move(action);
  decrementForegroundDetectorEnabledCount();
  started.executeActionKeyPressWithData(data, this, true, controlId);
}

void QBDravikDevice::endStatefulAction(std::int32_t taskId) {
  auto found = statefulHandlers_.find(taskId);
  if (found == statefulHandlers_.end()) return;
  // Out of the table before its release, which may run or end other actions.
  std::unique_ptr<QBActionProtocol> action = std::move(found->second);
  statefulHandlers_.erase(found);
  releaseHandler(*action, action->ctrlID());
}

std::vector<std::pair<std::int32_t, std::int32_t>> QBDravikDevice::runningStatefulActions() const {
  std::vector<std::pair<std::int32_t, std::int32_t>> running;
  running.reserve(statefulHandlers_.size());
  for (const auto& [task, handler] : statefulHandlers_) running.emplace_back(task, handler->ctrlID());
  return running;
}

void QBDravikDevice::releaseHandler(QBActionProtocol& handler, std::int32_t controlId) {
  (void)controlId;
  handler.executeActionKeyPressWithData(plist::Value(), this, false, 0);
  incrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::terminateAllRunningActions() {
  corv::trace(kTag, 2, "terminateAllRunningActions begin...");
  for (const auto& [task, control] : runningStatefulActions()) {
    corv::trace(kTag, 2, "-- running stateful handler (task ID: %d) for control ID (%d)", task, control);
    // An action the release of an earlier one ended is gone already.
    const QBActionProtocol* running = hasStatefulActionHandlerForTask(task);
    if (running && running->ctrlID() == control) endStatefulAction(task);
  }
  corv::trace(kTag, 2, "terminateAllRunningActions ...end.");
}

void QBDravikDevice::releaseStatefulHandlersAtDisconnection() {
  auto handlers = std::move(statefulHandlers_);
  statefulHandlers_.clear();
  for (auto& [task, handler] : handlers) {
    corv::trace(kTag, 2, "-- there is a stateful action (task ID: %d) currently running. Terminating it!", task);
    releaseHandler(*handler, handler->ctrlID());
  }
  corv::trace(kTag, 2, "-- there are now %zu stateful handlers.", statefulHandlers_.size());
}

QBActionProtocol* QBDravikDevice::hasStatefulActionHandlerForTask(std::int32_t taskId) const {
  auto found = statefulHandlers_.find(taskId);
  return found == statefulHandlers_.end() ? nullptr : found->second.get();
}

void QBDravikDevice::decrementForegroundDetectorEnabledCount() {
  --foregroundDetectorEnabledCount_;
  corv::trace(kTag, 3, "===> foreground detector enabled count: %d", foregroundDetectorEnabledCount_);
}

void QBDravikDevice::incrementForegroundDetectorEnabledCount() {
  ++foregroundDetectorEnabledCount_;
  corv::trace(kTag, 3, "===> foreground detector enabled count: %d", foregroundDetectorEnabledCount_);
  if (foregroundDetectorEnabledCount_ == 1 && observingApplications_ && pendingApplicationSwitch_) {
    corv::trace(kTag, 2, "===> pending frontmost application switch. Processing it now.");
    mainLoop().perform([weak = weak_from_this()] {
      const Pointer self = weak.lock();
      if (!self) return;
      corv::trace(kTag, 2, "===> reposting frontmost application switch on main runloop.");
      self->wiring_.foregroundApplications().postFrontApplicationSwitched();
    });
  } else if (foregroundDetectorEnabledCount_ >= 2) {
    corv::trace(kTag, 0, "===> MISMATCHED foreground detector enabled count: %d. Resetting it.",
                foregroundDetectorEnabledCount_);
    foregroundDetectorEnabledCount_ = 1;
  }
}

void QBDravikDevice::onGestureStartedDelayAppDetect(bool delayAppDetect) {
  if (delayAppDetect) decrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::onGestureEndedDelayAppDetect(bool delayAppDetect) {
  if (delayAppDetect) incrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::frontmostApplicationDidChangeContext(const plist::Dictionary& application, int context) {
  if (DeviceSetupPasses::outsidePassOf(this)) {
    // The profile switch writes the profile's settings to the device: one of its passes.
    std::weak_ptr<QBDravikDevice> weak = weak_from_this();
    DeviceSetupPasses::of(this, description(), mainLoop()).requestPass([weak, application, context] {
      if (auto self = weak.lock()) self->frontmostApplicationDidChangeContext(application, context);
    });
    return;
  }
  if (foregroundDetectorEnabledCount_ < 1) {
    corv::trace(kTag, 0, "===> Gesture in progress. Can not process foreground application change.");
    pendingApplicationSwitch_ = true;
    return;
  }
  pendingApplicationSwitch_ = false;
  const plist::Value* pid = application.get("processIdentifier");
  frontmostApplicationDidChangeBundleIdentifierProcessIdentifierContext(
      application.getString("applicationPath"), application.getString("bundleIdentifier"),
      pid ? static_cast<std::uint32_t>(pid->asInt64().value_or(0)) : 0, context);
}
