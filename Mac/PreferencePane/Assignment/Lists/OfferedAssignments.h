#pragma once
// The older form of a control's offered tasks: a dictionary from task key ("0x%02x" of the
// task id) to an entry. Each becomes a task entry with the task's id, name key and text;
// a key that names no task is skipped (logged).

#include <functional>
#include <string>

#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Platform/plist/Value.h"

namespace prefpane {

plist::Array entriesOfOfferedAssignments(const plist::Dictionary& assignments, const TaskIdMappings& mappings,
                                         const std::function<std::string(const std::string&)>& localizer);

}  // namespace prefpane
