#include "Mac/Daemon/gestures/CustomHandlers.h"

#include <chrono>
#include <cstdlib>

#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/pluginmetadata/PluginTaskRepeat.h"
#include "Mac/Daemon/gestures/GestureLog.h"
#include "Mac/Daemon/gestures/QB6501Enums.h"
#include "Platform/input/QBInjector.h"

using namespace std::chrono_literals;
using gesturelog::LogLevel;

namespace {

constexpr const char* kTag = "QB650xGesture_Custom";

// The repeat timing of a task for the device's active application: the manifests of the
// plug-in that serves it, through the device's plug-in host.
std::optional<PluginTaskRepeat> manifestRepeat(GestureDevice& device, std::int32_t task) {
  return PluginTaskRepeat::forApplicationTask(
      device.pluginHost(), device.modelId(), device.currentActiveApplicationPath(), task, [](const std::string& path) {
        gesturelog::line(LogLevel::Error, kTag, "Could not find plugin metadata for %s", path.c_str());
      });
}

const char* directionKey(int direction) {
  static const char* const kKeys[] = {"unknown", "up", "down", "left", "right"};
  return direction >= 0 && direction <= 4 ? kKeys[direction] : "unknown";
}

std::string hexKey(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(value));
  return text;
}

std::string taskName(std::int32_t task) { return gettaskidname(static_cast<std::uint32_t>(task)); }

}  // namespace

QB650xGesture_Custom::~QB650xGesture_Custom() {
  killPendingTimers();
  // A short press's task still held is released now rather than never.
  if (buttonReleaseTimer_) terminatePreviousActionIfAny();
}

void QB650xGesture_Custom::setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings,
                                                     int context) {
  QBGestureHandlerDiscreteBase::setupDevicePidDictContext(device, settings, context);
  if (dravikDevice()) {
    gesturelog::line(LogLevel::Debug, kTag, "The current profile path is %s",
                     dravikDevice()->currentActiveApplicationPath().c_str());
  }
}

void QB650xGesture_Custom::directionStep(int direction, int previous) {
  if (previous == direction) {
    gesturelog::line(LogLevel::Trace, kTag, "-- cannot trigger %s action again.", directionKey(direction));
    return;
  }
  gesturelog::line(LogLevel::Trace, kTag, "-- triggering %s action!", directionKey(direction));
  killPendingTimers();
  triggerActionForCustomGestureDirectionWithGestureWithActionKeyWithRepeatInterval(gid(), directionKey(direction), 0);
}

void QB650xGesture_Custom::terminatePreviousActionIfAny() {
  // Whatever ends the task ends a short press's hold of it too.
  if (buttonReleaseTimer_) {
    buttonReleaseTimer_->cancel();
    buttonReleaseTimer_.reset();
  }
  if (lastPerformedTaskId_ == 0) return;
  gesturelog::line(LogLevel::Trace, kTag, "Terminating task: %s", taskName(lastPerformedTaskId_).c_str());
  if (dravikDevice()) dravikDevice()->terminateAction(lastPerformedTaskId_, ctrlID_);
  lastPerformedTaskId_ = 0;
}

void QB650xGesture_Custom::killPendingTimers() {
  if (!autoRepeatPluginTaskTimer_) return;
  gesturelog::line(LogLevel::Trace, kTag, "===> Invalidating autorepeat plugin task timer.");
  autoRepeatPluginTaskTimer_->cancel();
  autoRepeatPluginTaskTimer_.reset();
}

void QB650xGesture_Custom::triggerActionForCustomGestureDirectionWithGestureWithActionKeyWithRepeatInterval(
    unsigned gesture, const std::string& key, double interval) {
  GestureDevice* device = dravikDevice();
  if (!device) return;
  if (interval == 0) terminatePreviousActionIfAny();
  const auto settings = device->currentDeviceSettings();
  const plist::Dictionary* preferences = settings ? settings->getDict("controlIDPreferences") : nullptr;
  if (!preferences) {
    gesturelog::line(LogLevel::Error, kTag,
                     "[QB650xGesture_Custom triggerActionForCustomGestureDirectionWithGesture: gid = %d, key = %s] - "
                     "could not retrieve control ID preferences!",
                     gesture, key.c_str());
    return;
  }
  const plist::Dictionary* custom = nullptr;
  std::int32_t controlId = 0;
  for (const auto& [entryKey, entry] : *preferences) {
    const plist::Dictionary* e = entry.asDict();
    if (!e) continue;
    const plist::Value* id = e->get("gestureID");
    if (!id || !id->asInt64() || *id->asInt64() != static_cast<std::int64_t>(gesture)) continue;
    const plist::Dictionary* assignments = e->getDict("assignments");
    custom = assignments ? assignments->getDict("0x1f4") : nullptr;
    controlId = entryKey.size() > 2 ? static_cast<std::int32_t>(std::strtol(entryKey.c_str() + 2, nullptr, 16)) : 0;
    break;
  }
  if (!custom) {
    gesturelog::line(LogLevel::Error, kTag,
                     "[QB650xGesture_Custom triggerActionForCustomGestureDirectionWithGesture: gid = %d, key = %s] - "
                     "could not retrieve gesture assignments!",
                     gesture, key.c_str());
    return;
  }
  const plist::Dictionary* current = custom->getDict("currentAssignments");
  const plist::Dictionary* direction = current ? current->getDict(key) : nullptr;
  const std::int32_t task = direction ? static_cast<std::int32_t>(direction->getInteger("currentAssignment")) : 0;
  AssignmentData data;
  if (direction) {
    if (const plist::Dictionary* all = direction->getDict("assignmentData")) {
      if (const plist::Value* d = all->get(hexKey(task))) data = *d;
    }
  }
  gesturelog::line(LogLevel::Info, kTag, "Executing task: %s", taskName(task).c_str());
  lastPerformedTaskId_ = task;
  ctrlID_ = controlId;

  const QBActionClass* actionClass = device->actionClassForTask(task);
  lastTaskRequiredDuration_ = 0;
  if (actionClass && actionClass->timeBeforeNewGestureCanBePerformedInMs() > 0) {
    lastTaskPerformedTime_ = nowNs();
    lastTaskRequiredDuration_ = actionClass->timeBeforeNewGestureCanBePerformedInMs();
    gesturelog::line(LogLevel::Trace, kTag,
                     "-- this task is asking for %d ms to complete. Mouse movement before that time will be discarded.",
                     lastTaskRequiredDuration_);
  }
  double delay = 0, next = 0;
  if (interval != 0) {
    delay = next = interval;
  } else if (key != "button") {
    if (auto repeat = manifestRepeat(*device, task)) {
      delay = repeat->delayMilliseconds / 1000.0;
      next = repeat->repeatMilliseconds / 1000.0;
      gesturelog::line(LogLevel::Trace, kTag, "-- initial auto repeat delay: %f and interval: %f", delay, next);
    }
  }
  device->executeAction(task, data, controlId, true, interval != 0);
  if (actionClass && actionClass->terminateActionRightAwayWhenGesture()) {
    gesturelog::line(LogLevel::Trace, kTag, "-- this task requires being terminated right away when in a gesture");
    terminatePreviousActionIfAny();
  }
  const bool builtInRepeat =
      actionClass && (actionClass->canAutoRepeat() || actionClass->canAutoRepeatInCustomGesture());
  if (delay != 0) {
    gesturelog::line(LogLevel::Trace, kTag, "-- action class: %s, autoRepeatBuiltin = %s",
                     actionClass ? std::string(actionClass->name()).c_str() : "nil", builtInRepeat ? "YES" : "NO");
    if (!actionClass || builtInRepeat) {
      gesturelog::line(LogLevel::Trace, kTag,
                       "===> Spawning autorepeat plugin task in %f seconds. Next repeat interval: %f", delay, next);
      killPendingTimers();
      const std::string keyCopy = key;
      autoRepeatPluginTaskTimer_ = device->loop().addTimer(
          std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(delay)),
          [this, gesture, keyCopy, next] {
            autoRepeatPluginTaskTimer_.reset();
            triggerActionForCustomGestureDirectionWithGestureWithActionKeyWithRepeatInterval(gesture, keyCopy, next);
          });
      return;
    }
  }
  if (actionClass && actionClass->requiresPauseBeforeRepeating()) {
    gesturelog::line(LogLevel::Trace, kTag, "-- this action (%s) needs a pause afterward.", taskName(task).c_str());
    requirePause();
  }
  if (builtInRepeat) {
    gesturelog::line(LogLevel::Trace, kTag, "-- setting previous direction to unknown.");
    setPreviousGestureDirection(0);
  }
}

void QB650xGesture_Custom::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture,
                                                                            int eventType, int period, int dx, int dy,
                                                                            int dist, int angle) {
  gesturelog::line(LogLevel::Trace, kTag, "[QB650xGesture_Custom onGestureDxDy gid=%s, dx=%d, dy=%d",
                   QB6501Enums::getGestureNameFromId(gesture), dx, dy);
  if (eventType == gesturetype::kStart) {
    lastMouseEventInNs_ = nowNs();
    midGesture_ = false;
  } else if (eventType == gesturetype::kMovement) {
    const std::int64_t m = msSince(lastMouseEventInNs_);
    lastMouseEventInNs_ = nowNs();
    if (m >= 201) {
      gesturelog::line(LogLevel::Trace, kTag,
                       "-- too much time (%d ms) since last mouse motion. Resetting the accumulated deltas. Deltas = "
                       "(%d, %d)",
                       static_cast<int>(m), dx, dy);
      allowGestureToRestart();
    } else if (lastTaskRequiredDuration_ >= 1) {
      const std::int64_t e = msSince(lastTaskPerformedTime_);
      if (e < lastTaskRequiredDuration_) {
        gesturelog::line(LogLevel::Trace, kTag,
                         "-- %d ms have elapsed since last task. This task requires %d ms to perform. Not "
                         "accumulating deltas yet.",
                         static_cast<int>(e), lastTaskRequiredDuration_);
        allowGestureToRestart();
      }
    }
  }
  if (gestureStarted() && (horizontalLocked() || verticalLocked()) && !midGesture_) {
    midGesture_ = true;
    if (gesture != gestureid::kThumbwheel && dravikDevice()) {
      dravikDevice()->gesturePerformed("CustomGesture", gestureAnalyticsContext(dravikDevice(), gesture));
    }
  }
  QBGestureHandlerDiscreteBase::onGestureDxDyGestureEventTypePeriodDxDyDistAngle(index, gesture, eventType, period, dx,
                                                                                dy, dist, angle);
}

void QB650xGesture_Custom::onGestureEnded() {
  QBGestureHandlerDiscreteBase::onGestureEnded();
  killPendingTimers();
  terminatePreviousActionIfAny();
  if (thresholdReachedAtLeastOnce()) return;
  const std::int64_t d = buttonPressDurationInMs();
  gesturelog::line(LogLevel::Trace, kTag, "-- gesture button was pressed for %d ms", static_cast<int>(d));
  if (d > 500) return;
  gesturelog::line(LogLevel::Info, kTag, "[QB650xGesture_Custom onGestureEnded] - executing button action.");
  triggerActionForCustomGestureDirectionWithGestureWithActionKeyWithRepeatInterval(gid(), "button", 0);
  if (lastPerformedTaskId_ == 0 || !dravikDevice()) return;
  // The task is held for the click's 200 ms on the main loop's timer, so a task that works
  // by timers of its own (scrolling, wheel zoom) gets that time; the loop goes on meanwhile.
  buttonReleaseTimer_ = dravikDevice()->loop().addTimer(kButtonHold, [this] {
    gesturelog::line(LogLevel::Trace, kTag, "-- releasing gesture button action");
    terminatePreviousActionIfAny();
  });
}

void QB650xGesture_Custom::requestCancel() { endGesture(); }
