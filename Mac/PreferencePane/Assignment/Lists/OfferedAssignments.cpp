/*
 * Flattens a dictionary of tasks into an array that the popup can group and show, in the
 * dictionary's iteration order and with the name and text of each task filled in.
 */
#include "Mac/PreferencePane/Assignment/Lists/OfferedAssignments.h"

#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

plist::Array entriesOfOfferedAssignments(const plist::Dictionary& assignments, const TaskIdMappings& mappings,
                                         const std::function<std::string(const std::string&)>& localizer) {
  plist::Array entries;
  for (const auto& [key, value] : assignments) {
    const std::optional<std::int64_t> task = taskIdOfTaskKey(key);
    if (!task) {
      paneLog("Untagged", 0, "-- task key %s names no task; skipped", key.c_str());
      continue;
    }
    if (!value.isDict()) continue;
    const std::string name = mappings.nameForTaskId(*task).value_or("");
    // The copy is what gets annotated, so the settings passed in stay unchanged. An id without a
    // known name keeps its entry, with an empty name.
    plist::Value copy = value;
    copy.set("localizedTaskName", localizer ? localizer(name) : name);
    copy.set("taskName", name);
    copy.set("taskId", *task);
    paneLog("Untagged", 3, "===> Task: %s", name.c_str());
    entries.push_back(std::move(copy));
  }
  return entries;
}

}  // namespace prefpane
