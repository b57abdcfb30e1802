// Running the task assigned to a control: a stateless action runs at once; a stateful
// one is kept in a table by task id from its press to its release; a task without an
// action class goes to the application plug-in host. While a stateful action runs or a
// gesture asks for it, switches of the frontmost application wait and are replayed after.

#include <cstdio>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

#include "Mac/Daemon/devices/DeviceSetupPasses.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/devices/QBActionProtocol.h"
#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Platform/runloop/RunLoop.h"

namespace {
constexpr const char* kTag = "QBDravikDevice";
enum ButtonEventState { kInactive = 0, kPress = 1, kRepeat = 2, kRelease = 3 };

const char* stateWord(int state) {
  switch (state) {
    case kInactive: return "inactive";
    case kPress: return "press";
    case kRepeat: return "repeat";
    case kRelease: return "release";
    default: return "unknown";
  }
}
}  // namespace

std::string QBDravikDevice::taskName(std::int32_t taskId) const {
  return wiring_.taskRunner ? wiring_.taskRunner->taskName(taskId) : "TaskUnknown";
}

const QBActionClass* QBDravikDevice::actionClassForTask(std::int32_t taskId) const {
  return wiring_.taskRunner ? wiring_.taskRunner->actionClassForTask(taskId) : nullptr;
}

bool QBDravikDevice::executeActionWithAssignmentDataWithControlIDAllowMultipleStatefulHandlerRepeat(
    std::int32_t taskId, const plist::Value& data, std::int32_t controlId, bool allowMultiple, bool repeat) {
  corv::trace(kTag, 2, "[QBDravikDevice executeAction] taskID = %d, repeat = %d - %s on %s", taskId, repeat ? 1 : 0,
              deviceName().c_str(), busTypeString().c_str());
  const QBActionClass* actionClass = actionClassForTask(taskId);
  if (!allowMultiple && statefulHandlers_.size() == 1) {
    QBActionProtocol& running = *statefulHandlers_.begin()->second;
    const bool sameControl = running.ctrlID() == controlId;
    if (repeat && sameControl && actionClass && running.actionClass() == actionClass) {
      corv::trace(kTag, 2, "[QBDravikDevice executeAction] taskID = %d, handler = %s, repeat = YES. Reusing the same handler.",
                  taskId, std::string(actionClass->name()).c_str());
      running.executeActionKeyPressWithData(data, this, true, controlId);
      return true;
    }
    if (!sameControl) {
      const QBActionClass* runningClass = running.actionClass();
      const std::string runningName = runningClass ? std::string(runningClass->name()) : std::string("?");
      if (!runningClass || !runningClass->allowMultipleStatefulHandler()) {
        corv::trace(kTag, 0,
                    "[QBDravikDevice executeAction] taskID = %d - another stateful handler (%s) is already running. "
                    "Ignoring current action",
                    taskId, runningName.c_str());
        return false;
      }
      corv::trace(kTag, 1, "[QBDravikDevice executeAction] taskID = %d - another stateful handler (%s) is running",
                  taskId, runningName.c_str());
    } else {
      corv::trace(kTag, 0,
                  "[QBDravikDevice executeAction] taskID = %d - another stateful handler (%s) is already running for "
                  "the same control ID (%d). Terminating it.",
                  taskId, running.actionClass() ? std::string(running.actionClass()->name()).c_str() : "?", controlId);
      terminateActionWithControlID(taskId, controlId);
    }
  }
  if (!actionClass) {
    corv::trace(kTag, 2, "[QBDravikDevice executeAction] there is no handler for task ID = %d. Let's check the plugin...",
                taskId);
    executePluginActionWithAssignmentDataWithControlIDStateAllowMultipleStatefulHandlerRepeat(
        taskId, data, controlId, repeat ? kRepeat : kPress, allowMultiple, repeat);
    return false;
  }
  const std::string name(actionClass->name());
  if (actionClass->isStateLess()) {
    corv::trace(kTag, 2, "[QBDravikDevice executeAction] handler %s is stateless", name.c_str());
    actionClass->executeActionWithData(data, this, controlId);
    return true;
  }
  corv::trace(kTag, 2, "[QBDravikDevice executeAction] handler %s is stateful", name.c_str());
  auto existing = statefulHandlers_.find(taskId);
  if (repeat && existing != statefulHandlers_.end() && existing->second->ctrlID() == controlId) {
    corv::trace(kTag, 2, "-- reusing existing handler.");
    existing->second->executeActionKeyPressWithData(data, this, true, controlId);
    return true;
  }
  auto handler = actionClass->newAction();
  if (!handler) return false;
  if (existing != statefulHandlers_.end()) {
    // The table keeps one handler per task: the one it replaces is released first.
    std::unique_ptr<QBActionProtocol> replaced = std::move(existing->second);
    statefulHandlers_.erase(existing);
    corv::trace(kTag, 1, "-- releasing the handler of task ID = %d that the new one replaces", taskId);
    releaseHandler(*replaced, replaced->ctrlID());
  }
  corv::trace(kTag, 2, "-- adding handler to stateful handler dictionary");
  QBActionProtocol& started = *handler;
  statefulHandlers_[taskId] = std::move(handler);
  decrementForegroundDetectorEnabledCount();
  started.executeActionKeyPressWithData(data, this, true, controlId);
  return true;
}

void QBDravikDevice::releaseHandler(QBActionProtocol& handler, std::int32_t controlId) {
  (void)controlId;
  handler.executeActionKeyPressWithData(plist::Value(), this, false, 0);
  incrementForegroundDetectorEnabledCount();
}

void QBDravikDevice::terminateActionWithControlID(std::int32_t taskId, std::int32_t controlId) {
  auto found = statefulHandlers_.find(taskId);
  if (found != statefulHandlers_.end()) {
    if (found->second->ctrlID() == controlId) {
      corv::trace(kTag, 2, "-- there is a matching action handler (task ID = %d, %s) in progress. Terminating it", taskId,
                  taskName(taskId).c_str());
      std::unique_ptr<QBActionProtocol> handler = std::move(found->second);
      statefulHandlers_.erase(found);
      releaseHandler(*handler, controlId);
      corv::trace(kTag, 2, "-- removing handler for task ID = %d (%s)", taskId, taskName(taskId).c_str());
    } else {
      corv::trace(kTag, 2,
                  "-- there is another handler for the same task, but different controlID = %d. Not terminating it.",
                  found->second->ctrlID());
    }
  } else {
    corv::trace(kTag, 2, "-- no stateful handler found for task ID = %d", taskId);
    if (actionClassForTask(taskId)) {
      std::vector<std::pair<std::int32_t, std::int32_t>> onThisControl;
      for (const auto& [task, handler] : statefulHandlers_)
        if (handler->ctrlID() == controlId) onThisControl.emplace_back(task, handler->ctrlID());
      for (const auto& [task, control] : onThisControl) {
        corv::trace(kTag, 2, "-- there is already a stateful handler (%s) running for this control ID (%d)",
                    taskName(task).c_str(), control);
        corv::trace(kTag, 2, "-- most likely, the button was reassigned while still being pressed.");
        terminateActionWithControlID(task, control);
      }
    } else {
      corv::trace(kTag, 2,
                  "[QBDravikDevice executeAction] there is no handler for task ID = %d. Let's check the plugin...",
                  taskId);
      executePluginActionWithAssignmentDataWithControlIDStateAllowMultipleStatefulHandlerRepeat(
          taskId, plist::Value(), controlId, kRelease, false, false);
    }
  }
  corv::trace(kTag, 2, "-- there are now %zu stateful handlers.", statefulHandlers_.size());
  for (const auto& [task, handler] : statefulHandlers_) corv::trace(kTag, 3, "   -- task: %s", taskName(task).c_str());
}

void QBDravikDevice::executePluginActionWithAssignmentDataWithControlIDStateAllowMultipleStatefulHandlerRepeat(
    std::int32_t taskId, const plist::Value& data, std::int32_t controlId, int state, bool allowMultiple,
    bool repeat) {
  corv::trace(kTag, 2, "[QBDravikDevice executePluginAction] taskID = %d, ctrlID = %d, state = %s", taskId, controlId,
              stateWord(state));
  const std::string path = currentActiveApplicationPath();
  corv::trace(kTag, 3, "-- the current profile path is %s", path.c_str());
  QBPluginHost& host = pluginHost();
  auto plugin = host.HasPluginWithExecutablePath(path);
  if (!plugin) {
    corv::trace(kTag, 3, "-- we don't have an unregistered plugin for this path either.");
    return;
  }
  char subId[48];
  std::snprintf(subId, sizeof subId, "[mac_id=%d] mac_subid", taskId);
  if (auto builtIn = host.ManifestIntValue("tools.json", modelId(), plugin->guid, {"tasks", subId})) {
    if (state == kRelease)
      terminateActionWithControlID(static_cast<std::int32_t>(*builtIn), controlId);
    else
      executeActionWithAssignmentDataWithControlIDAllowMultipleStatefulHandlerRepeat(
          static_cast<std::int32_t>(*builtIn), data, controlId, allowMultiple, repeat);
    return;
  }
  if (path.empty() || !host.HasRegisteredPluginWithExecutablePath(path)) {
    corv::trace(kTag, 3, "-- we don't have a registered plugin for this path.");
    return;
  }
  corv::trace(kTag, 3, "-- we have a registered plugin.");
  auto info = host.HasPluginWithExecutablePath(path);
  if (!info) {
    corv::trace(kTag, 0, "-- could not find plugin metadata for %s", path.c_str());
    return;
  }
  const std::string task = host.TaskNameForTaskId(info->guid, modelId(), taskId);
  if (task.empty()) {
    corv::trace(kTag, 3,
                "-- could not find task ID: %d for this plugin. Most likely we are terminating a built-in action.",
                taskId);
    return;
  }
  host.Feature1b04Event(modelId(), unitId(), state, task);
}

void QBDravikDevice::terminateAllRunningActions() {
  corv::trace(kTag, 2, "terminateAllRunningActions begin...");
  std::vector<std::pair<std::int32_t, std::int32_t>> running;
  for (const auto& [task, handler] : statefulHandlers_) running.emplace_back(task, handler->ctrlID());
  for (const auto& [task, control] : running) {
    corv::trace(kTag, 2, "-- running stateful handler (%s) for control ID (%d)", taskName(task).c_str(), control);
    terminateActionWithControlID(task, control);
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
    if (runloop::RunLoop* main = runloop::RunLoop::main())
      main->perform([] {
        corv::trace(kTag, 2, "===> reposting frontmost application switch on main runloop.");
        QBForegroundApplicationDetector::shared().postFrontApplicationSwitched();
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
    DeviceSetupPasses::of(this, description()).requestPass([weak, application, context] {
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
