// PrefsPane: the task-name mappings the pages and the assignment editor name tasks by.

#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {
constexpr std::int32_t kSensitivityTask = 601;
}

TaskIdMappings PrefsPane::defaultTaskIdMappingsForDeviceType(std::uint32_t deviceType) {
  return TaskIdMappings::defaultsForDeviceType(deviceType);
}

TaskIdMappings PrefsPane::defaultTaskIdMappings() { return defaultTaskIdMappingsForDeviceType(kGenericDeviceType); }

void PrefsPane::setDefaultTaskIdMappings() { mappingsTaskIdToTaskName = defaultTaskIdMappings(); }

std::optional<std::string> PrefsPane::localizedTaskNameKeyForTaskIdForDeviceType(std::int32_t taskId,
                                                                                 std::uint32_t deviceType) const {
  if (taskId == kSensitivityTask && deviceType == kTrackballDeviceType) return std::string("TrackballSensitivity");
  return mappingsTaskIdToTaskName.nameForTaskId(taskId);
}

}  // namespace prefpane
