#pragma once
// The keys of a control's entry in a device's settings that the assignment editor reads
// and writes, and the task keys ("0x%02x" of a task id) of its assignment data.

#include <cstdint>
#include <optional>
#include <string>

namespace prefpane {

inline constexpr const char* kAssignmentKeyControlIDPreferences = "controlIDPreferences";
inline constexpr const char* kAssignmentKeyCurrentAssignment = "currentAssignment";
inline constexpr const char* kAssignmentKeyAssignmentData = "assignmentData";
inline constexpr const char* kDaemonKeyAssignmentList = "assignmentList";
inline constexpr const char* kDaemonKeyDefaultTask = "defaultTask";
inline constexpr const char* kAssignmentKeyAssignments = "assignments";
inline constexpr const char* kDaemonKeyReplicateAssignmentToControlIds = "replicateAssignmentToControlIds";
inline constexpr const char* kDaemonKeyRecommendedAssignment = "recommendedPriority";
// The application profile a notification speaks of.
inline constexpr const char* kDaemonKeyProfilePath = "path";

// "0x%02x" of a task or control id.
std::string taskKeyOfTaskId(std::int64_t taskId);
// The id a task key names: the hexadecimal digits after its first two characters ("0x").
// A key shorter than three characters, or without a hexadecimal digit there, names none.
std::optional<std::int64_t> taskIdOfTaskKey(const std::string& key);

}  // namespace prefpane
