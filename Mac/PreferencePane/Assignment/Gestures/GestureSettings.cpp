/*
 * Finds gesture data in a device's nested preferences by short lookups that build on one another:
 * the control's entry leads to the custom set, that to a direction, and that to the direction's
 * task or data. Null passes down the chain, so a caller has to check just the final result. The
 * dictionary results point into the preferences passed in and are valid only as long as those
 * levels are. The mutable overloads follow the same paths as the const ones and create nothing.
 */
#include "Mac/PreferencePane/Assignment/Gestures/GestureSettings.h"

#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"

namespace prefpane::gestures {

namespace {
template <class D>
auto* child(D* dict, const std::string& key) {
  return dict ? dict->getDict(key) : nullptr;
}
// Goes through the value to get a writable dictionary, where child() uses getDict(). Accepting
// null lets the calls be nested without checks between them.
plist::Dictionary* mutableChild(plist::Dictionary* dict, const std::string& key) {
  plist::Value* value = dict ? dict->get(key) : nullptr;
  return value ? value->asDict() : nullptr;
}
}  // namespace

// The map's keys are control ids written with the same key function as task ids. A missing map, a
// missing control and a value that is not an integer all give nullopt, so the caller must decide
// which control to use then.
std::optional<std::int32_t> gestureSettingsControlId(const plist::Dictionary& preferences, std::int32_t controlId) {
  const plist::Dictionary* map = preferences.getDict("ControlIDToGestureSettingsControlID");
  const plist::Value* id = map ? map->get(taskKeyOfTaskId(controlId)) : nullptr;
  const std::optional<std::int64_t> value = id ? id->readInteger() : std::nullopt;
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

const plist::Dictionary* gestureEntry(const plist::Dictionary& preferences, std::int32_t settingsControlId) {
  return child(preferences.getDict(kAssignmentKeyControlIDPreferences), taskKeyOfTaskId(settingsControlId));
}
plist::Dictionary* gestureEntry(plist::Dictionary& preferences, std::int32_t settingsControlId) {
  return mutableChild(mutableChild(&preferences, kAssignmentKeyControlIDPreferences), taskKeyOfTaskId(settingsControlId));
}
const plist::Dictionary* customSet(const plist::Dictionary& preferences, std::int32_t settingsControlId) {
  return child(child(gestureEntry(preferences, settingsControlId), kAssignmentKeyAssignments), kCustomGestureKey);
}
plist::Dictionary* customSet(plist::Dictionary& preferences, std::int32_t settingsControlId) {
  return mutableChild(mutableChild(gestureEntry(preferences, settingsControlId), kAssignmentKeyAssignments),
                      kCustomGestureKey);
}
const plist::Dictionary* direction(const plist::Dictionary& preferences, std::int32_t settingsControlId,
                                   const std::string& key) {
  return child(child(customSet(preferences, settingsControlId), "currentAssignments"), key);
}
plist::Dictionary* direction(plist::Dictionary& preferences, std::int32_t settingsControlId, const std::string& key) {
  return mutableChild(mutableChild(customSet(preferences, settingsControlId), "currentAssignments"), key);
}
// A stored value that is not an integer also gives 0, so the result does not tell a missing
// direction from an unreadable one.
std::int64_t directionTask(const plist::Dictionary& preferences, std::int32_t settingsControlId, const std::string& key) {
  const plist::Dictionary* entry = direction(preferences, settingsControlId, key);
  const plist::Value* task = entry ? entry->get(kAssignmentKeyCurrentAssignment) : nullptr;
  return task ? task->readInteger().value_or(0) : 0;
}
// Data are filed by task id within a direction, so the caller names the task, for example the
// result of directionTask(). Data kept for a task other than the current one can be read the same
// way.
const plist::Value* directionData(const plist::Dictionary& preferences, std::int32_t settingsControlId,
                                  const std::string& key, std::int64_t taskId) {
  const plist::Dictionary* data = child(direction(preferences, settingsControlId, key), kAssignmentKeyAssignmentData);
  return data ? data->get(taskKeyOfTaskId(taskId)) : nullptr;
}

}  // namespace prefpane::gestures
