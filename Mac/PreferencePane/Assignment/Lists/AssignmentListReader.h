#pragma once
// Reads a control's assignment list: a property list "<name>.plist" in the window's
// "Assignments" folder whose "tasks" name the tasks a control may take, in display order.
// An item "@list" inserts that list's entries in place, "-task" removes the task from what
// was gathered so far. The result is one flat array of task entries ("category",
// "localizedTaskName", "taskId", "default", and off the default entry "last" and
// "recommendedPriority"). A missing list gives no entries; a list that is already being
// read further up (it includes itself) is skipped. Both are logged as errors.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class PaneResources;

class AssignmentListReader {
 public:
  using Localizer = std::function<std::string(const std::string& taskName)>;

  // Lists from the window's resources ("Assignments" in their bundle).
  explicit AssignmentListReader(const PaneResources& resources);
  // Lists from that folder.
  explicit AssignmentListReader(std::filesystem::path folder);

  // The folder of lists of the window's resources (empty without a resources folder).
  static std::filesystem::path folderOf(const PaneResources& resources);

  plist::Array listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
      const std::string& listName, const std::optional<std::string>& defaultTask, const TaskIdMappings& mappings,
      const Localizer& localizer);
  plist::Array listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKey(
      const std::string& listName, const std::optional<std::string>& defaultTask,
      const std::optional<std::string>& lastTask, const std::optional<std::vector<std::string>>& shortList,
      const TaskIdMappings& mappings, const Localizer& localizer);
  plist::Array listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKeyTopLevel(
      const std::string& listName, const std::optional<std::string>& defaultTask,
      const std::optional<std::string>& lastTask, const std::optional<std::vector<std::string>>& shortList,
      const TaskIdMappings& mappings, const Localizer& localizer, bool topLevel);

  // Every task id a removal item removed something of, over all reads of this reader.
  const std::set<std::int64_t>& removedTasks() const { return removedTasks_; }
  void setRemovedTasks(std::set<std::int64_t> tasks) { removedTasks_ = std::move(tasks); }

 private:
  std::filesystem::path folder_;
  std::set<std::int64_t> removedTasks_;
  std::vector<std::string> readingPath_;  // the lists being read, outermost first
};

}  // namespace prefpane
