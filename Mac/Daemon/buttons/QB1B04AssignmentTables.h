#pragma once
// The tables from which the per-device default classes build a device's defaults:
//   - the task type table (published as the device property "buttonTaskAssignments"):
//     per task whether a control carrying it is diverted to the agent, remapped on the
//     device to another control, or left to the gesture machinery;
//   - the assignment list of a control: the tasks offered, the recommended ones, the
//     default and the last entry;
//   - the default assignment data of the tasks that have parameters, from their action
//     classes as the device object's task runner holds them.
// Keys are task ids as "0x%02x". Every call builds its tables anew.

#include <cstdint>
#include <vector>

#include "Platform/plist/Value.h"

class QBDravikDevice;

class QB1B04AssignmentTables {
 public:
  // Task 156 (the gesture button) diverted.
  static plist::Value dictionaryTaskIdToTaskTypeWith1B04Gestures();
  static plist::Value dictionaryTaskIdToTaskTypeWith1B04GesturesWithAdditionalTasksWithRemovedTasks(
      const plist::Value& additionalTasks, const plist::Value& removedTasks);
  // Task 156 remapped to the device's gesture control 0xC3.
  static plist::Value dictionaryTaskIdToLocalizedKeyWith6501Gestures();
  static plist::Value dictionaryTaskIdToLocalizedKeyWith6501GesturesWithAdditionalTasksWithRemovedTasks(
      const plist::Value& additionalTasks, const plist::Value& removedTasks);
  // The common builder: removals first, then additions (which replace entries).
  static plist::Value internalDictionaryTaskIdToTaskType(bool remapGestureButton, const plist::Value& additionalTasks,
                                                         const plist::Value& removedTasks);

  static plist::Value mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasksWithAdditionalTasks(
      std::int32_t defaultTask, const std::vector<std::int32_t>& recommendedTasks,
      const std::vector<std::int32_t>& withoutTasks, const plist::Value& additionalTasks);
  static plist::Value mouseAssignmentsWithDefaultTaskWithRecommendedTasksWithoutTasks(
      std::int32_t defaultTask, const std::vector<std::int32_t>& recommendedTasks,
      const std::vector<std::int32_t>& withoutTasks);

  // Default assignment data per task (a task whose class answers none is left out), from
  // the classes of `device`'s task runner: none without a device or a runner.
  static plist::Value mouseAssignmentsData(QBDravikDevice* device);
  static plist::Value mouseAssignmentsDataForDirection(const plist::Value& direction, QBDravikDevice* device);
  static plist::Value keyboardDev652FAssignmentsData(QBDravikDevice* device);
  static plist::Value mouseDev6530AssignmentsData(QBDravikDevice* device);
};
