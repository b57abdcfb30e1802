/*
 * Builds the plist tables that say how tasks reach a control, which tasks a control offers and
 * what data those tasks start with. The tables share one key form, made by taskKey, so an entry
 * set later under the same task replaces the earlier one; the order of the set, remove and merge
 * steps therefore decides the result. The data tables ask the action classes held by the device's
 * task runner and leave out a task when no class or no data is found. Nothing is kept between
 * calls.
 */
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/devices/DeviceTaskRunner.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"

namespace {

constexpr const char* kTag = "QB1B04FeatureImplementation";
constexpr const char* kDaemonKeyRecommendedAssignment = "recommendedPriority";

// Task 156 becomes "0x9c". The settings and the control configuration look tasks up by the same
// form, so a key built in another way would not be found.
std::string taskKey(std::int32_t taskId) { return settingsIdKey(static_cast<std::uint32_t>(taskId)); }

// One task whose control the device itself turns into the control `target`, without the agent
// seeing the press.
struct Remap {
  std::int32_t task;
  std::uint32_t target;
};

// Tasks whose control is remapped on the device.
constexpr Remap kRemapTasks[] = {
    {157, 0xC4}, {193, 0xE2}, {194, 0xE3}, {13, 0x0D}, {58, 0x52}, {213, 0x100}, {222, 0x109},
};
// Kept out of kRemapTasks because task 156 is either remapped or diverted, depending on the
// builder's flag.
constexpr Remap kGestureButtonRemap = {156, 0xC3};
// Diverted tasks that need raw pointer movement while held.
constexpr std::int32_t kRawXYTasks[] = {601, 623};
// Gesture handlers.
constexpr std::int32_t kGestureTasks[] = {301, 302, 303, 304, 305, 306, 307, 308, 400, 401, 402, 403, 404, 405, 500, 501};
// Diverted tasks.
constexpr std::int32_t kDivertTasks[] = {
    0,   1,   2,   3,   4,   5,   6,   45,  50,  61,  63,  64,  67,  69,  70,  71,  73,  110, 111, 112, 150, 153, 155, 158,
    159, 160, 196, 216, 217, 218, 219, 220, 221, 223, 236, 237, 238, 239, 240, 241, 242, 602, 603, 604, 605, 606, 607, 2001};
constexpr std::int32_t kGestureButtonTask = 156;

// The tasks offered for a control, the last one (0) marked.
constexpr std::int32_t kOfferedTasks[] = {606, 158, 153, 111, 112, 605, 602, 603, 61, 73,  110, 160, 58,
                                          150, 604, 601, 3,   5,   607, 69,  70,  71,  4,  6,   155, 63,
                                          64,  45,  2001, 67, 159, 1,   2,   50,  156, 157, 196, 0};

// Tasks with default assignment data.
constexpr std::int32_t kMouseDataTasks[] = {73, 604, 63, 64, 605, 606, 607, 69, 70, 71, 155, 223};
// The classes of these tasks are asked with the device as well as the task.
constexpr std::int32_t kMouseDeviceDataTasks[] = {601, 196};
constexpr std::int32_t kEmojiTasks[] = {217, 218, 219, 220, 627, 629, 630, 631, 632, 628};

plist::Value typeEntry(const char* type) { return plist::Value::dict({{"type", type}}); }

// An addition replaces the whole entry of the same key; its fields are not combined. A Null or
// other non-dictionary value adds nothing, which is how the shorter overloads say "no additions".
void mergeEntries(plist::Value& table, const plist::Value& additions) {
  if (const plist::Dictionary* entries = additions.asDict()) {
    for (const auto& entry : *entries) table.set(entry.key, entry.value);
  }
}

// Null data leaves the key out instead of storing a Null, so a reader can take a present key as
// real data.
void putData(plist::Value& table, std::int32_t taskId, plist::Value data) {
  if (data.isNull()) {
    corv::trace(kTag, 0, "-- no default assignment data for task %d", taskId);
    return;
  }
  table.set(taskKey(taskId), std::move(data));
}

// The class of a task as the device's task runner holds it.
const QBActionClass* classOf(const QBDravikDevice* device, std::int32_t taskId) {
  return device ? device->taskRunner().actionClassForTask(taskId) : nullptr;
}

// Null without a device, or when the runner has no class for the task; putData turns that into a
// missing entry.
plist::Value dataForTask(const QBDravikDevice* device, std::int32_t taskId) {
  const QBActionClass* actionClass = classOf(device, taskId);
  return actionClass ? actionClass->defaultAssignmentDataForTask(taskId) : plist::Value();
}

void addMouseData(plist::Value& table, QBDravikDevice* device) {
  for (std::int32_t task : kMouseDataTasks) putData(table, task, dataForTask(device, task));
  for (std::int32_t task : kMouseDeviceDataTasks) {
    const QBActionClass* actionClass = classOf(device, task);
    putData(table, task, actionClass ? actionClass->defaultAssignmentDataForTaskDevice(task, device) : plist::Value());
  }
}

}  // namespace

// Fills the table by kind, then applies removals and additions. Task 157 gets type "remap" with
// target 0xC4, task 601 gets "divert" with rawXY 1, task 301 gets "gesture" and task 3 plain
// "divert".
plist::Value QB1B04AssignmentTables::internalDictionaryTaskIdToTaskType(bool remapGestureButton,
                                                                       const plist::Value& additionalTasks,
                                                                       const plist::Value& removedTasks) {
  plist::Value table = plist::Value::dict({});
  auto remap = [&](const Remap& r) {
    table.set(taskKey(r.task), plist::Value::dict({{"type", "remap"}, {"targetControlID", r.target}}));
  };
  for (const Remap& r : kRemapTasks) remap(r);
  if (remapGestureButton) remap(kGestureButtonRemap);
  for (std::int32_t task : kRawXYTasks) table.set(taskKey(task), plist::Value::dict({{"type", "divert"}, {"rawXY", 1}}));
  for (std::int32_t task : kGestureTasks) table.set(taskKey(task), typeEntry("gesture"));
  for (std::int32_t task : kDivertTasks) table.set(taskKey(task), typeEntry("divert"));
  // The counterpart of the remap above: task 156 gets exactly one of the two entries.
  if (!remapGestureButton) table.set(taskKey(kGestureButtonTask), typeEntry("divert"));

  // Removal comes before the merge, so a task named in both lists ends up with its additional
  // entry.
  if (const plist::Array* removed = removedTasks.asArray()) {
    for (const plist::Value& task : *removed) {
      // Elements that cannot be read as an integer are skipped.
      if (auto id = task.readInteger()) table.remove(taskKey(static_cast<std::int32_t>(*id)));
    }
  }
  mergeEntries(table, additionalTasks);
  return table;
}

plist::Value QB1B04AssignmentTables::dictionaryTaskIdToTaskTypeWith1B04Gestures() {
  return internalDictionaryTaskIdToTaskType(false, plist::Value(), plist::Value());
}

plist::Value QB1B04AssignmentTables::dictionaryTaskIdToTaskTypeWith1B04GesturesWithAdditionalTasksWithRemovedTasks(
    const plist::Value& additionalTasks, const plist::Value& removedTasks) {
  return internalDictionaryTaskIdToTaskType(false, additionalTasks, removedTasks);
}

// Differs from the 1B04 variant in one entry: task 156 is remapped to 0xC3 instead of diverted.
plist::Value QB1B04AssignmentTables::dictionaryTaskIdToLocalizedKeyWith6501Gestures() {
  return internalDictionaryTaskIdToTaskType(true, plist::Value(), plist::Value());
}

plist::Value QB1B04AssignmentTables::dictionaryTaskIdToLocalizedKeyWith6501GesturesWithAdditionalTasksWithRemovedTasks(
    const plist::Value& additionalTasks, const plist::Value& removedTasks) {
  return internalDictionaryTaskIdToTaskType(true, additionalTasks, removedTasks);
}

// Starts from the offered tasks with empty entries and refines them in steps, later steps winning.
// With recommended tasks {3, 5} and default 5, "0x03" gets priority 1, and "0x05" gets priority 2
// and the default mark.
plist::Value QB1B04AssignmentTables::mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasksWithAdditionalTasks(
    std::int32_t defaultTask, const std::vector<std::int32_t>& recommendedTasks,
    const std::vector<std::int32_t>& withoutTasks, const plist::Value& additionalTasks) {
  plist::Value list = plist::Value::dict({});
  for (std::int32_t task : kOfferedTasks) list.set(taskKey(task), plist::Value::dict({}));
  list.set(taskKey(0), plist::Value::dict({{"last", true}}));
  std::int64_t priority = 1;
  for (std::int32_t task : recommendedTasks) {
    // Replaces the empty entry, or adds the task if it was not among the offered ones.
    list.set(taskKey(task), plist::Value::dict({{kDaemonKeyRecommendedAssignment, priority++}}));
  }
  // Runs after the recommendations, so a task that is both recommended and excluded is left out;
  // an additional entry can still bring it back.
  for (std::int32_t task : withoutTasks) list.remove(taskKey(task));
  mergeEntries(list, additionalTasks);
  // Works on a copy of the entry so that a priority or "last" mark already there survives. The
  // default task is listed even if it was excluded above or never offered.
  const plist::Value* existing = list.get(taskKey(defaultTask));
  plist::Value defaultEntry = existing ? *existing : plist::Value::dict({});
  defaultEntry.set("default", true);
  list.set(taskKey(defaultTask), std::move(defaultEntry));
  return list;
}

plist::Value QB1B04AssignmentTables::mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasks(
    std::int32_t defaultTask, const std::vector<std::int32_t>& recommendedTasks,
    const std::vector<std::int32_t>& withoutTasks) {
  return mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasksWithAdditionalTasks(
      defaultTask, recommendedTasks, withoutTasks, plist::Value());
}

plist::Value QB1B04AssignmentTables::mouseAssignmentsData(QBDravikDevice* device) {
  plist::Value table = plist::Value::dict({});
  addMouseData(table, device);
  return table;
}

// Builds the data for one gesture direction. Only tasks 605 and 606 and the two device tasks get
// data that depends on the direction; the others get the same data as in mouseAssignmentsData.
plist::Value QB1B04AssignmentTables::mouseAssignmentsDataForDirection(const plist::Value& direction,
                                                                     QBDravikDevice* device) {
  plist::Value data = plist::Value::dict({});
  for (std::int32_t task : kMouseDataTasks) {
    const QBActionClass* actionClass = classOf(device, task);
    const bool byDirection = task == 605 || task == 606;
    // The missing class is tested first because both other branches call through the pointer.
    plist::Value value = !actionClass ? plist::Value()
                         : byDirection ? actionClass->defaultAssignmentDataForDirection(direction)
                                       : actionClass->defaultAssignmentDataForTask(task);
    putData(data, task, std::move(value));
  }
  for (std::int32_t task : kMouseDeviceDataTasks) {
    const QBActionClass* actionClass = classOf(device, task);
    putData(data, task,
            actionClass ? actionClass->defaultAssignmentDataForDirectionDevice(direction, device) : plist::Value());
  }
  // Unlike the other data tables, the result is a complete preference entry: the data sits under
  // "assignmentData", beside a current assignment of 0.
  return plist::Value::dict({{kDaemonKeyCurrentAssignment, 0}, {"assignmentData", data}});
}

// The mouse tasks without 223 and without the two device tasks, followed by the emoji tasks.
plist::Value QB1B04AssignmentTables::keyboardDev652FAssignmentsData(QBDravikDevice* device) {
  plist::Value table = plist::Value::dict({});
  for (std::int32_t task : {73, 604, 63, 64, 605, 606, 607, 69, 70, 71, 155})
    putData(table, task, dataForTask(device, task));
  for (std::int32_t task : kEmojiTasks) putData(table, task, dataForTask(device, task));
  return table;
}

// Adds the emoji tasks to the full mouse table; the two sets of ids do not overlap, so nothing is
// replaced.
plist::Value QB1B04AssignmentTables::mouseDev6530AssignmentsData(QBDravikDevice* device) {
  plist::Value table = mouseAssignmentsData(device);
  for (std::int32_t task : kEmojiTasks) putData(table, task, dataForTask(device, task));
  return table;
}
