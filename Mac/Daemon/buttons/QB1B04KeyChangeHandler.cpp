/*
 * Turns successive reports of held controls into presses and releases by comparing each report
 * with the one before it, then runs or ends the task assigned to the control through the host. A
 * press passes the key-events delegate first, then starts the task, then the control's auto-repeat
 * machine if it has one. The last report, the control-to-task table and the repeat machines are
 * the shared state, and the stored report is replaced only after presses and releases have been
 * handled. Settings code fills the task table, the preferences and the machines; presses and
 * releases look the task up at the moment they happen.
 */
#include "Mac/Daemon/buttons/QB1B04KeyChangeHandler.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"

namespace {

constexpr const char* kTag = "QB1B04FeatureImplementation";
constexpr const char* kAssignmentDataKey = "assignmentData";

// The controls next to the wheel: middle button, left and right tilt.
constexpr std::uint32_t kMiddleButton = 0x52;
constexpr std::uint32_t kLeftTilt = 0x5B;
constexpr std::uint32_t kRightTilt = 0x5D;
constexpr int kTiltLeft = 2;
constexpr int kTiltRight = 3;

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool QB1B04KeyChangeHandler::isRawWheelExcludedTask(std::int32_t taskId) {
  switch (taskId) {
    case 50:   // Zoom
    case 156:  // GestureButton
    case 407:  // pan by holding in an image editor
    case 601:  // pointer sensitivity
    case 604:  // modifiers
    case 623:  // pan
      return true;
    default:
      return false;
  }
}

bool QB1B04KeyChangeHandler::isScrollTask(std::int32_t taskId) { return taskId == 63 || taskId == 64; }

QB1B04KeyChangeHandler::QB1B04KeyChangeHandler(ControlsFeatureHost& host, runloop::RunLoop& loop,
                                               const SystemKeyRepeat* systemRepeat)
    : host_(host), loop_(loop), systemRepeat_(systemRepeat) {}

QB1B04KeyChangeHandler::~QB1B04KeyChangeHandler() = default;

// Presses run before releases, both measured against the previous report. With 0x52 held, a report
// of {0x5B, 0} first presses 0x5B, then releases 0x52. Zero entries are empty slots and are
// skipped.
void QB1B04KeyChangeHandler::onKeyChange(const ControlIds& report) {
  for (std::uint32_t id : report) {
    if (id != 0) onKeyChangePressButtonHandler(id);
  }
  onKeyChangeHandlerEnd(report);
}

void QB1B04KeyChangeHandler::onKeyChangePressButtonHandler(std::uint32_t controlId) {
  if (contains(lastKeyChangeControlIds_, controlId)) return;  // still pressed
  corv::trace(kTag, 3, "-- control pressed: 0x%02x (%s)", controlId, getctrlidname(controlId).c_str());
  pressControl(controlId);
}

void QB1B04KeyChangeHandler::onKeyChangeReleaseButtonHandler(std::uint32_t controlId) {
  // The deferred press of a short press: runs now, and the report's end releases it.
  pressControl(controlId);
}

// A refused press starts neither the task nor the repeat machine. The id still enters the stored
// report, so its later release goes through releaseControl like any other.
void QB1B04KeyChangeHandler::pressControl(std::uint32_t controlId) {
  if (!pressAllowed(controlId)) return;
  onKeyPressedRepeat(controlId, false);
  if (auto* machine = autoRepeatMachine(controlId)) machine->onKeyPressedEvent();
}

void QB1B04KeyChangeHandler::onKeyChangeHandlerEnd(const ControlIds& report) {
  // Iterates over a copy because releaseControl calls out to the host and the delegate. Until the
  // assignment below, isButtonPressed still answers true for a control being released.
  const ControlIds previous = lastKeyChangeControlIds_;
  for (std::uint32_t id : previous) {
    if (id != 0 && !contains(report, id)) releaseControl(id);
  }
  lastKeyChangeControlIds_ = report;
  // Needs at least one entry, all of them zero: {0, 0} gives the all-released notice, while an
  // empty report releases what was held without giving it.
  const bool allReleased =
      !report.empty() && std::all_of(report.begin(), report.end(), [](std::uint32_t id) { return id == 0; });
  if (allReleased) {
    corv::trace(kTag, 3, "-- all keys released");
    if (keyEventsDelegate) keyEventsDelegate->onAllKeysReleasedForDravikDevice(host_.dravikDevice());
  }
}

// Without a delegate every press is allowed.
bool QB1B04KeyChangeHandler::pressAllowed(std::uint32_t controlId) {
  if (keyEventsDelegate && !keyEventsDelegate->onKeyPressedForDravikDevice(host_.dravikDevice(), controlId)) {
    corv::trace(kTag, 1, "  -- control id: %d (%s) was prevented from executing its action",
                static_cast<int>(controlId), getctrlidname(controlId).c_str());
    return false;
  }
  return true;
}

void QB1B04KeyChangeHandler::releaseControl(std::uint32_t controlId) {
  corv::trace(kTag, 3, "-- control released: 0x%02x (%s)", controlId, getctrlidname(controlId).c_str());
  // Tilt clicks are told to the host on release, whether or not a task is assigned to the tilt
  // control.
  if (controlId == kRightTilt) host_.tiltClickPerformed(kTiltRight);
  if (controlId == kLeftTilt) host_.tiltClickPerformed(kTiltLeft);
  if (keyEventsDelegate) keyEventsDelegate->onKeyReleasedForDravikDevice(host_.dravikDevice(), controlId);
  // Same order as the press in reverse: the repeat machine hears of the release before the task is
  // terminated.
  if (auto* machine = autoRepeatMachine(controlId)) machine->onKeyReleasedEvent();
  onKeyReleased(controlId);
}

void QB1B04KeyChangeHandler::onKeyPressedRepeat(std::uint32_t controlId, bool repeat) {
  if (isWheelDisturbanceControl(controlId)) host_.wheelDisturbance();
  const std::optional<std::int32_t> task = taskForControl(controlId);
  // Counted before the task check, so a click on a control without a task is counted too, with an
  // empty task.
  if (countsClicks_ && !haveAnalyticsSupport_) {
    host_.countClick(controlId, task, host_.currentActiveApplicationPath());
  }
  if (!task || *task == 0) {
    corv::trace(kTag, 3, "-- no action assigned to this button.");
    return;
  }
  // Must live until executeAction returns, since assignmentDataFor may hand back a pointer to it.
  // A null result is replaced by the empty kNoData.
  AssignmentData fallback;
  const AssignmentData* data = assignmentDataFor(controlId, *task, fallback);
  const QBActionClass* actionClass = host_.actionClassForTask(*task);
  const bool allowMultiple = actionClass && actionClass->allowMultipleStatefulHandler();
  static const AssignmentData kNoData;
  host_.executeAction(*task, data ? *data : kNoData, controlId, allowMultiple, repeat);
}

void QB1B04KeyChangeHandler::onKeyReleased(std::uint32_t controlId) {
  if (isWheelDisturbanceControl(controlId)) host_.wheelDisturbance();
  const std::optional<std::int32_t> task = taskForControl(controlId);
  if (!task || *task == 0) {
    corv::trace(kTag, 3, "-- no action assigned to this button.");
    return;
  }
  host_.terminateAction(*task, controlId);
}

// Builds a full report from the last one, so a simulated press or release takes the same path as
// one from the device. With {0x52} held, pressing 0x5B sends {0x52, 0x5B}; releasing 0x52 then
// sends {0x5B}. Releasing an id that is not held resends the same report, which changes nothing.
void QB1B04KeyChangeHandler::pressButtonPressed(std::uint32_t controlId, bool pressed) {
  ControlIds report = lastKeyChangeControlIds_;
  if (pressed) {
    corv::trace(kTag, 3, "pressButton: appending control %u", controlId);
    report.push_back(controlId);
  } else {
    auto found = std::find(report.begin(), report.end(), controlId);
    if (found != report.end()) {
      corv::trace(kTag, 3, "pressButton: removing control %u", controlId);
      report.erase(found);
    }
  }
  onKeyChange(report);
}

bool QB1B04KeyChangeHandler::areButtonsPressed() const {
  return std::any_of(lastKeyChangeControlIds_.begin(), lastKeyChangeControlIds_.end(),
                     [](std::uint32_t id) { return id != 0; });
}

bool QB1B04KeyChangeHandler::isButtonPressed(std::uint32_t controlId) const {
  return contains(lastKeyChangeControlIds_, controlId);
}

// A control without a task counts as task 0, which is not excluded, so the answer is true;
// isScrollForControlID answers false for it.
bool QB1B04KeyChangeHandler::isRawWheelTaskIDForControlID(std::uint32_t controlId) const {
  return !isRawWheelExcludedTask(taskForControl(controlId).value_or(0));
}

bool QB1B04KeyChangeHandler::isScrollForControlID(std::uint32_t controlId) const {
  return isScrollTask(taskForControl(controlId).value_or(0));
}

void QB1B04KeyChangeHandler::onRawXY(std::int32_t dx, std::int32_t dy) {
  if (auto delegate = rawXYDelegate.lock()) delegate->onRawXYFromDravikDevice(dx, dy, host_.dravikDevice());
}

// Held controls are forgotten without going through releaseControl, so no task is terminated here.
// A control listed in the first report afterwards counts as a new press. Tasks and machines stay
// in their tables.
void QB1B04KeyChangeHandler::onDisconnected() {
  for (auto& [controlId, machine] : ctrlIdToAutoRepeatStateMachine_) machine->onDisconnected();
  lastKeyChangeControlIds_.clear();
}

void QB1B04KeyChangeHandler::onDeviceRemoved() {
  for (auto& [controlId, machine] : ctrlIdToAutoRepeatStateMachine_) machine->deInit();
}

void QB1B04KeyChangeHandler::setControlPreferences(plist::Value controlIDPreferences) {
  controlPreferences_ = std::move(controlIDPreferences);
}

void QB1B04KeyChangeHandler::configureActionForCtrlId(std::int32_t taskId, std::uint32_t controlId) {
  ctrlIdToTask_[controlId] = taskId;
}

std::optional<std::int32_t> QB1B04KeyChangeHandler::taskForControl(std::uint32_t controlId) const {
  auto found = ctrlIdToTask_.find(controlId);
  if (found == ctrlIdToTask_.end()) return std::nullopt;
  return found->second;
}

// A plugin's declaration wins over the action class, even when it says the task does not repeat.
// If it declares a repeat with 300 and 40 ms, the machine gets those two values; a repeating
// action class gets kUseDefault for both.
void QB1B04KeyChangeHandler::setupAutoRepeatForControlId(std::uint32_t controlId, std::int32_t taskId) {
  std::int32_t delay = AutoRepeatStateMachine::kUseDefault;
  std::int32_t repeat = AutoRepeatStateMachine::kUseDefault;
  bool repeats = false;
  if (auto declared = host_.pluginTaskAutoRepeat(taskId)) {
    repeats = declared->repeats;
    delay = declared->delayMilliseconds;
    repeat = declared->repeatMilliseconds;
  } else {
    const QBActionClass* actionClass = host_.actionClassForTask(taskId);
    repeats = actionClass && actionClass->canAutoRepeat();
  }
  auto existing = ctrlIdToAutoRepeatStateMachine_.find(controlId);
  if (!repeats) {
    // A machine removed while its control is held stops its timers as it goes.
    if (existing != ctrlIdToAutoRepeatStateMachine_.end()) ctrlIdToAutoRepeatStateMachine_.erase(existing);
    return;
  }
  // The existing machine is adjusted in place, so a settings pass does not destroy the machine of
  // a control being held.
  if (existing != ctrlIdToAutoRepeatStateMachine_.end()) {
    existing->second->setDelayMilliseconds(delay);
    existing->second->setRepeatMilliseconds(repeat);
    return;
  }
  ctrlIdToAutoRepeatStateMachine_.emplace(
      controlId, std::make_unique<AutoRepeatStateMachine>(*this, controlId, delay, repeat, loop_, systemRepeat_));
}

// The simulated release must come before the erasures: it finds the task to terminate and the
// machine to stop in these same tables.
void QB1B04KeyChangeHandler::forgetControl(std::uint32_t controlId) {
  // The device reports no release of a control it no longer diverts.
  if (isButtonPressed(controlId)) pressButtonPressed(controlId, false);
  ctrlIdToTask_.erase(controlId);
  ctrlIdToAutoRepeatStateMachine_.erase(controlId);
}

AutoRepeatStateMachine* QB1B04KeyChangeHandler::autoRepeatMachine(std::uint32_t controlId) const {
  auto found = ctrlIdToAutoRepeatStateMachine_.find(controlId);
  return found == ctrlIdToAutoRepeatStateMachine_.end() ? nullptr : found->second.get();
}

// Looks under the control's key, then "assignmentData", then the task's key. Returns null when the
// control has no preferences, and the caller's fallback when only the task's data is absent; the
// fallback stays as passed if the task has no action class. A found pointer leads into
// controlPreferences_, so use it before setControlPreferences replaces them.
const AssignmentData* QB1B04KeyChangeHandler::assignmentDataFor(std::uint32_t controlId, std::int32_t taskId,
                                                                AssignmentData& fallback) const {
  const plist::Value* control = controlPreferences_.get(settingsIdKey(controlId));
  if (!control) return nullptr;
  if (const plist::Value* perTask = control->get(kAssignmentDataKey)) {
    if (const plist::Value* data = perTask->get(settingsIdKey(static_cast<std::uint32_t>(taskId)))) return data;
  }
  if (const QBActionClass* actionClass = host_.actionClassForTask(taskId)) {
    fallback = actionClass->defaultAssignmentDataForTask(taskId);
  }
  return &fallback;
}

// Asked on both press and release, before the task lookup, so these controls report a disturbance
// even with no task.
bool QB1B04KeyChangeHandler::isWheelDisturbanceControl(std::uint32_t controlId) const {
  return controlId == kMiddleButton || controlId == kLeftTilt || controlId == kRightTilt;
}
