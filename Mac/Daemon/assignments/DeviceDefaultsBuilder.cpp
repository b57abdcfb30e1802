/*
 * Turns the declarative rows of a device class into property lists. defaultSettings drives the
 * work: it puts control entries and gesture-settings entries into one preferences dictionary, then
 * adds the Fn group and further keys where the table has them. The static functions need no device
 * and build the key paths of removed offers and the task-type map. Numeric ids and tasks become
 * dictionary keys through the same conversion everywhere, so removal paths match the entries built
 * here.
 */
#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"

#include "Mac/Common/Settings/SettingsKeys.h"
#include "Mac/Daemon/actions/ActionNames.h"
#include "Mac/Daemon/buttons/QB1B04AssignmentTables.h"
#include "Mac/Daemon/buttons/SettingsIdKey.h"

namespace assignments {
namespace {

constexpr const char* kGestureSettingsOfControl = "ControlIDToGestureSettingsControlID";
constexpr const char* kAssignments = "assignments";
constexpr const char* kAssignmentList = "assignmentList";
constexpr const char* kAssignmentData = "assignmentData";
constexpr const char* kDefaultTask = "defaultTask";
constexpr const char* kSettingsGroups = "settingsGroups";
constexpr const char* kSettingsGroupFn = "Fn";
constexpr const char* kProfileSettings = "settings";

constexpr std::int32_t kCustomGestureSet = 500;
constexpr std::int32_t kFnOnlyGestureSet = 406;

// The gesture sets offered, in display order; the custom set is built apart.
constexpr std::int32_t kListedGestureSets[] = {400, 401, 402, 403, 404};
// The Fn gesture of the mice that open on app navigation.
constexpr std::int32_t kAppNavigationFirstGestureSets[] = {403, 400, 401, 402, 404};
constexpr const char* kDirections[] = {"left", "right", "up", "down", "button"};

std::string key(std::uint32_t id) { return settingsIdKey(id); }
// Rows hold tasks as signed numbers while settingsIdKey takes an unsigned id, hence the cast.
std::string taskKey(std::int32_t task) { return settingsIdKey(static_cast<std::uint32_t>(task)); }

plist::Value offer(std::int32_t defaultTask, const std::vector<std::int32_t>& recommended,
                   const std::vector<std::int32_t>& excluded) {
  return QB1B04AssignmentTables::mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasks(defaultTask,
                                                                                                 recommended, excluded);
}

}  // namespace

// The row's form decides which members appear. A SingleTask row for control 0x34 with task 129
// gets its name, 129 as current assignment and an offer holding 129 with an empty dictionary, but
// no assignment data.
plist::Value DeviceDefaultsBuilder::controlEntry(const ControlRow& row) const {
  // Task lists leave early because their entry takes the name straight from the row and has empty
  // assignment data, unlike the forms below.
  if (row.form == ControlForm::TaskList) return taskListEntry(row);
  plist::Dictionary entry;
  entry.set("name", row.name.empty() ? getctrlidname(row.controlId) : row.name);
  if (!row.defaultTaskName.empty()) entry.set(kDefaultTask, row.defaultTaskName);
  entry.set(kDaemonKeyCurrentAssignment, row.defaultTask);
  switch (row.form) {
    case ControlForm::Offered:
      entry.set(kAssignments, offer(row.defaultTask, row.recommended, row.excluded));
      break;
    case ControlForm::Fixed:
    case ControlForm::SingleTask:
      entry.set(kAssignments, plist::Dictionary{{taskKey(row.defaultTask), plist::Dictionary()}});
      break;
    case ControlForm::NamedList:
      entry.set(kAssignmentList, row.assignmentList);
      break;
    case ControlForm::TaskList:
    case ControlForm::Bare:
      break;
  }
  // Offered, Fixed and NamedList entries carry task data, which may depend on the device; this is
  // the one difference between Fixed and SingleTask.
  if (row.form != ControlForm::SingleTask && row.form != ControlForm::Bare)
    entry.set(kAssignmentData,
              row.taskData ? row.taskData(device_) : QB1B04AssignmentTables::mouseAssignmentsData(device_));
  for (const auto& member : row.members) entry.set(member.key, member.value);
  return entry;
}

// With tasks 5, 6, 7 and default 5, the offer marks 5 as default and 7 as last and leaves 6 with
// an empty dictionary. A single task that is also the default gets both marks. With no tasks the
// loop body never runs, so back() is not called on an empty vector.
plist::Value DeviceDefaultsBuilder::taskListEntry(const ControlRow& row) {
  plist::Dictionary offered;
  for (std::int32_t task : row.tasks) {
    plist::Dictionary marks;
    if (task == row.defaultTask) marks.set("default", true);
    if (task == row.tasks.back()) marks.set("last", true);
    offered.set(taskKey(task), std::move(marks));
  }
  return plist::Dictionary{{"name", row.name},
                           {kDaemonKeyCurrentAssignment, row.defaultTask},
                           {kAssignments, std::move(offered)},
                           {kAssignmentData, plist::Dictionary()}};
}

// The offered sets are dictionary keys, so their display position is stored in each one's "order"
// member. The five listed sets take 1 to 5, the custom set 500 takes 6, and 406, present in the Fn
// variants only, takes 7.
plist::Value DeviceDefaultsBuilder::gestureSettingsEntry(const GestureSettingsRow& row) const {
  const bool appNavigationFirst = row.variant == GestureVariant::FnAppNavigationFirst;
  plist::Dictionary sets;
  int order = 1;
  // The conditional chooses between two arrays of the same type, so both must keep the same
  // length; a set added to one needs a counterpart in the other. With app navigation first, 403
  // gets order 1 and 400 gets order 2.
  for (std::int32_t set : appNavigationFirst ? kAppNavigationFirstGestureSets : kListedGestureSets)
    sets.set(taskKey(set), plist::Dictionary{{"order", order++}});

  // The custom set has a separate assignment for each direction and for the plain button, with
  // data that may depend on the device.
  plist::Dictionary directions;
  for (const char* direction : kDirections)
    directions.set(direction, QB1B04AssignmentTables::mouseAssignmentsDataForDirection(direction, device_));
  plist::Dictionary custom{{"order", order++}, {"currentAssignments", std::move(directions)}};
  // The custom set either names a list or carries its own offer, never both. The offer is built
  // with default task 0 and no recommendations, leaving out the row's excluded tasks.
  if (row.customList.empty())
    custom.set(kAssignments, offer(0, {}, row.customExcluded));
  else
    custom.set(kAssignmentList, row.customList);
  sets.set(taskKey(kCustomGestureSet), std::move(custom));
  if (row.variant != GestureVariant::Plain)
    sets.set(taskKey(kFnOnlyGestureSet), plist::Dictionary{{"order", order}});

  return plist::Dictionary{{"name", row.name},
                           {"sourceControlID", row.controlId},
                           {"gestureID", row.gestureIdIsSettingsId ? row.gestureSettingsId : row.controlId},
                           {kDaemonKeyCurrentAssignment, row.defaultSet},
                           {kAssignments, std::move(sets)}};
}

// The entries sit under "Fn", "settings" and the preferences key, so the group repeats the shape
// of the top-level preferences. Controls and gesture settings can both appear here, as a row needs
// only an id and a task.
plist::Dictionary DeviceDefaultsBuilder::fnGroup(const std::vector<FnRow>& rows) const {
  plist::Dictionary controls;
  for (const auto& row : rows) {
    plist::Dictionary entry;
    if (!row.name.empty()) entry.set("name", row.name);
    entry.set(kDaemonKeyCurrentAssignment, row.task);
    controls.set(key(row.id), std::move(entry));
  }
  return plist::Dictionary{
      {kSettingsGroupFn, plist::Dictionary{{kProfileSettings, plist::Dictionary{{kDaemonKeyControlIDPreferences,
                                                                                  std::move(controls)}}}}}};
}

// The preferences are stored even when the table has no rows, while the gesture map and the Fn
// group are left out when empty.
plist::Dictionary DeviceDefaultsBuilder::defaultSettings(const DeviceDefaultsTable& table) const {
  plist::Dictionary defaults;
  if (!table.gestureSettingsOfControl.empty()) {
    plist::Dictionary map;
    for (const auto& [control, gestureId] : table.gestureSettingsOfControl) map.set(key(control), gestureId);
    defaults.set(kGestureSettingsOfControl, std::move(map));
  }
  plist::Dictionary preferences;
  for (const auto& row : table.controls) preferences.set(key(row.controlId), controlEntry(row));
  // Gesture settings share the dictionary with the controls, so their ids must differ from the
  // control ids for each to keep its own entry.
  for (const auto& row : table.gestureSettings) preferences.set(key(row.gestureSettingsId), gestureSettingsEntry(row));
  defaults.set(kDaemonKeyControlIDPreferences, std::move(preferences));
  if (!table.fnGroup.empty()) defaults.set(kSettingsGroups, fnGroup(table.fnGroup));
  for (const auto& entry : table.further) defaults.set(entry.key, entry.value);
  return defaults;
}

// Each path leads to one task inside a stored offer: preferences, id, "assignments", task. For a
// custom gesture it goes one offer deeper: preferences, id, "assignments", 500, "assignments",
// task, matching the nesting gestureSettingsEntry builds.
plist::Array DeviceDefaultsBuilder::removedSettings(const Corrections& corrections) {
  plist::Array paths;
  for (const auto& removed : corrections.removed) {
    plist::Array path{kDaemonKeyControlIDPreferences, key(removed.id), kAssignments};
    if (removed.inCustomGesture) {
      path.push_back(taskKey(kCustomGestureSet));
      path.push_back(kAssignments);
    }
    path.push_back(taskKey(removed.task));
    paths.push_back(std::move(path));
  }
  return paths;
}

plist::Value DeviceDefaultsBuilder::taskTypeMap(const TaskTypeChanges& changes) {
  // The flag alone already makes changes.empty() false, so without this test such a class would
  // reach the last call with nothing added or removed.
  if (changes.gestureFeatureButton && changes.removed.empty() && changes.added.empty())
    return QB1B04AssignmentTables::dictionaryTaskIdToLocalizedKeyWith6501Gestures();
  if (changes.empty()) return QB1B04AssignmentTables::dictionaryTaskIdToTaskTypeWith1B04Gestures();
  // The removed tasks are passed as an array of numbers, the added ones as a dictionary, and the
  // call takes the added ones first.
  const plist::Value removed{plist::Array(changes.removed.begin(), changes.removed.end())};
  const plist::Value added{changes.added};
  return QB1B04AssignmentTables::dictionaryTaskIdToTaskTypeWith1B04GesturesWithAdditionalTasksWithRemovedTasks(
      added, removed);
}

}  // namespace assignments
