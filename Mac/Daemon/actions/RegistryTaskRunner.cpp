/*
 * Starts and ends the tasks of a device's controls. A task whose class is registered runs at once
 * when stateless, or becomes a handler in the device's running table when stateful. A task without
 * a class goes to the plug-in of the active application, whose manifest may name a built-in task
 * instead; that one comes back through executeAction or terminateAction. The runner keeps no state
 * of its own between calls: what is in progress stands in the table passed in.
 */
#include "Mac/Daemon/actions/RegistryTaskRunner.h"

#include <cstdio>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/devices/RunningActionTable.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace {
constexpr const char* kTag = "RegistryTaskRunner";
// These numbers are passed on to the plug-in host as they are, so they must not be renumbered on
// this side alone.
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

std::string nameOf(const QBActionClass* actionClass) {
  return actionClass ? std::string(actionClass->name()) : std::string("?");
}
}  // namespace

const QBActionClass* RegistryTaskRunner::actionClassForTask(std::int32_t taskId) const {
  return registry_.actionClassForTask(taskId);
}

std::string RegistryTaskRunner::taskName(std::int32_t taskId) const {
  return gettaskidname(static_cast<std::uint32_t>(taskId));
}

// Settles a conflict with a handler already running, then picks the plug-in, stateless or stateful
// path. True means that a class was run, a handler started or a running one pressed again.
bool RegistryTaskRunner::executeAction(RunningActionTable& running, std::int32_t taskId, const AssignmentData& data,
                                       std::int32_t controlId, bool allowMultiple, bool repeat) const {
  QBDravikDevice& device = running.device();
  corv::trace(kTag, 2, "[RegistryTaskRunner executeAction] taskID = %d, repeat = %d - %s on %s", taskId, repeat ? 1 : 0,
              device.deviceName().c_str(), device.busTypeString().c_str());
  const QBActionClass* actionClass = actionClassForTask(taskId);
  // Without allowMultiple, a single running handler decides what happens: the same control may
  // repeat or replace it, and another control gets through only if the running class permits
  // company.
  if (!allowMultiple && running.count() == 1) {
    const auto [runningTask, runningControl] = running.running().front();
    QBActionProtocol& other = *running.find(runningTask);
    const bool sameControl = runningControl == controlId;
    // Classes are compared here, not task ids, so a repeat for a different task of the same class
    // also reaches the running handler, with the data of this call.
    if (repeat && sameControl && actionClass && other.actionClass() == actionClass) {
      corv::trace(kTag, 2,
                  "[RegistryTaskRunner executeAction] taskID = %d, handler = %s, repeat = YES. Reusing the same "
                  "handler.",
                  taskId, nameOf(actionClass).c_str());
      other.executeActionKeyPressWithData(data, &device, true, controlId);
      return true;
    }
    if (!sameControl) {
      const QBActionClass* runningClass = other.actionClass();
      const std::string runningName = nameOf(runningClass);
      // The permission is asked of the handler already running, not of the newcomer. A running
      // handler without a class counts as refusing.
      if (!runningClass || !runningClass->allowMultipleStatefulHandler()) {
        corv::trace(kTag, 0,
                    "[RegistryTaskRunner executeAction] taskID = %d - another stateful handler (%s) is already "
                    "running. Ignoring current action",
                    taskId, runningName.c_str());
        return false;
      }
      corv::trace(kTag, 1, "[RegistryTaskRunner executeAction] taskID = %d - another stateful handler (%s) is running",
                  taskId, runningName.c_str());
    } else {
      corv::trace(kTag, 0,
                  "[RegistryTaskRunner executeAction] taskID = %d - another stateful handler (%s) is already "
                  "running for the same control ID (%d). Terminating it.",
                  taskId, nameOf(other.actionClass()).c_str(), controlId);
      // The id passed is that of the new task. If a different task is running, terminateAction
      // does not find the new one in the table and, given a registered class, ends what this
      // control holds. The reference other may be dangling afterwards.
      terminateAction(running, taskId, controlId);
    }
  }
  if (!actionClass) {
    corv::trace(kTag, 2,
                "[RegistryTaskRunner executeAction] there is no handler for task ID = %d. Let's check the plugin...",
                taskId);
    executePluginAction(running, taskId, data, controlId, repeat ? kRepeat : kPress, allowMultiple, repeat);
    // False here means only that the id has no class; the plug-in path may still have run a
    // built-in task or sent an event, and its outcome is not passed back.
    return false;
  }
  const std::string name(actionClass->name());
  if (actionClass->isStateLess()) {
    corv::trace(kTag, 2, "[RegistryTaskRunner executeAction] handler %s is stateless", name.c_str());
    // Nothing enters the table for a stateless task, so its later release finds no handler to end.
    actionClass->executeActionWithData(actions_, data, &device, controlId);
    return true;
  }
  corv::trace(kTag, 2, "[RegistryTaskRunner executeAction] handler %s is stateful", name.c_str());
  QBActionProtocol* existing = running.find(taskId);
  // Reached for a repeat when the single-handler check above was skipped, because several handlers
  // are allowed or more than one is running. The control must match, or a second button with the
  // same task would drive the first one's handler.
  if (repeat && existing && existing->ctrlID() == controlId) {
    corv::trace(kTag, 2, "-- reusing existing handler.");
    existing->executeActionKeyPressWithData(data, &device, true, controlId);
    return true;
  }
  // The new handler is made before the old one is ended, so if none can be made the old one goes
  // on running.
  auto handler = actionClass->newAction(actions_);
  if (!handler) return false;
  if (existing) {
    // The table keeps one handler per task: the one it replaces is released first.
    corv::trace(kTag, 1, "-- releasing the handler of task ID = %d that the new one replaces", taskId);
    running.end(taskId);
  }
  // Ownership of the handler passes to the table, together with the data and control id it was
  // started with.
  running.start(taskId, std::move(handler), data, controlId);
  return true;
}

// Ends the handler of this task if this control started it. If the task has no handler, either the
// control's other handlers are ended or, for a task without a class, the release goes to the
// plug-in path.
void RegistryTaskRunner::terminateAction(RunningActionTable& running, std::int32_t taskId,
                                         std::int32_t controlId) const {
  if (const QBActionProtocol* action = running.find(taskId)) {
    // A release from one button must not stop the same task held by another.
    if (action->ctrlID() == controlId) {
      corv::trace(kTag, 2, "-- there is a matching action handler (task ID = %d, %s) in progress. Terminating it", taskId,
                  taskName(taskId).c_str());
      running.end(taskId);
      corv::trace(kTag, 2, "-- removing handler for task ID = %d (%s)", taskId, taskName(taskId).c_str());
    } else {
      corv::trace(kTag, 2,
                  "-- there is another handler for the same task, but different controlID = %d. Not terminating it.",
                  action->ctrlID());
    }
  } else {
    corv::trace(kTag, 2, "-- no stateful handler found for task ID = %d", taskId);
    if (actionClassForTask(taskId)) {
      // Collected first, because ending a handler changes the table that the loop above would
      // still be walking.
      std::vector<std::pair<std::int32_t, std::int32_t>> onThisControl;
      for (const auto& [task, control] : running.running())
        if (control == controlId) onThisControl.emplace_back(task, control);
      for (const auto& [task, control] : onThisControl) {
        corv::trace(kTag, 2, "-- there is already a stateful handler (%s) running for this control ID (%d)",
                    taskName(task).c_str(), control);
        corv::trace(kTag, 2, "-- most likely, the button was reassigned while still being pressed.");
        // Each of these tasks is in the table, so the nested call finds its handler directly and
        // does not search by control again.
        terminateAction(running, task, control);
      }
    } else {
      corv::trace(kTag, 2,
                  "[RegistryTaskRunner executeAction] there is no handler for task ID = %d. Let's check the plugin...",
                  taskId);
      // A release carries no assignment data; the control id and the state are enough for the
      // plug-in path.
      executePluginAction(running, taskId, plist::Value(), controlId, kRelease, false, false);
    }
  }
  corv::trace(kTag, 2, "-- there are now %zu stateful handlers.", running.count());
  for (const auto& [task, control] : running.running()) corv::trace(kTag, 3, "   -- task: %s", taskName(task).c_str());
}

// Tries the manifest's built-in task first and sends the plug-in an event only if there is none.
// Each early return leaves the press, repeat or release without effect.
void RegistryTaskRunner::executePluginAction(RunningActionTable& running, std::int32_t taskId,
                                             const AssignmentData& data, std::int32_t controlId, int state,
                                             bool allowMultiple, bool repeat) const {
  const QBDravikDevice& device = running.device();
  corv::trace(kTag, 2, "[RegistryTaskRunner executePluginAction] taskID = %d, ctrlID = %d, state = %s", taskId,
              controlId, stateWord(state));
  // Read anew for every press, repeat and release; the path seen at the press is not remembered.
  const std::string path = device.currentActiveApplicationPath();
  corv::trace(kTag, 3, "-- the current profile path is %s", path.c_str());
  QBPluginHost& host = device.pluginHost();
  auto plugin = host.HasPluginWithExecutablePath(path);
  if (!plugin) {
    corv::trace(kTag, 3, "-- we don't have an unregistered plugin for this path either.");
    return;
  }
  char subId[48];
  // Task 42 gives the key "[mac_id=42] mac_subid". The longest 32-bit id takes 11 characters,
  // which makes 30 in all, so the buffer has room.
  std::snprintf(subId, sizeof subId, "[mac_id=%d] mac_subid", taskId);
  // This lookup needs only the plug-in's guid and comes before the registration check, so a
  // plug-in that is not registered can still map its tasks to built-in ones.
  if (auto builtIn = host.ManifestIntValue("tools.json", device.modelId(), plugin->guid, {"tasks", subId})) {
    // Release has to go to terminateAction: executeAction knows only press and repeat and would
    // start the task again.
    if (state == kRelease)
      terminateAction(running, static_cast<std::int32_t>(*builtIn), controlId);
    else
      executeAction(running, static_cast<std::int32_t>(*builtIn), data, controlId, allowMultiple, repeat);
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
  const std::string task = host.TaskNameForTaskId(info->guid, device.modelId(), taskId);
  if (task.empty()) {
    corv::trace(kTag, 3,
                "-- could not find task ID: %d for this plugin. Most likely we are terminating a built-in action.",
                taskId);
    return;
  }
  // The plug-in receives the task by name, with the state telling press, repeat and release apart.
  host.Feature1b04Event(device.modelId(), device.unitId(), state, task);
}
