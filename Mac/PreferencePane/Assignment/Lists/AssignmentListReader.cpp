/*
 * Turns a named property list into a flat array of task entries, calling itself for each list that
 * an item includes. The shorter overloads all end in the TopLevel method, which does the reading.
 * Each call gathers into its own array, which the including call then appends to its own. Two
 * members outlast a single call: the stack of lists being read, which stops circular includes, and
 * the set of removed task ids, which grows until it is replaced.
 */
#include "Mac/PreferencePane/Assignment/Lists/AssignmentListReader.h"

#include <algorithm>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Platform/plist/File.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
constexpr const char* kSignature = "-[AssignmentListReader listFromAssignmentList:defaultTask:lastTask:shortList:"
                                   "taskIdMappings:localizedStringForKey:topLevel:]";

std::optional<std::string> stringOf(const plist::Dictionary& list, const char* key) {
  const plist::Value* value = list.get(key);
  if (!value || !value->asString()) return std::nullopt;
  return *value->asString();
}

// A missing array gives nullopt, an empty one an empty vector. The difference matters to the
// caller, where an empty short list still counts as given. Items that are not strings are dropped,
// so later positions close up.
std::optional<std::vector<std::string>> stringsOf(const plist::Dictionary& list, const char* key) {
  const plist::Array* array = list.getArray(key);
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  for (const plist::Value& item : *array)
    if (item.asString()) strings.push_back(*item.asString());
  return strings;
}

// The 1-based place of the first short-list item naming the task or the list that names
// it; 0 when none does.
std::int64_t recommendedPriority(const std::optional<std::vector<std::string>>& shortList, const std::string& task,
                                 const std::string& listName) {
  // With the short list "A", "@Mouse", "B", task B read from the list Mouse gets 2, because
  // "@Mouse" matches first; read from another list it gets 3.
  if (!shortList) return 0;
  const std::string listItem = "@" + listName;
  for (std::size_t i = 0; i < shortList->size(); ++i)
    if ((*shortList)[i] == task || (*shortList)[i] == listItem) return static_cast<std::int64_t>(i + 1);
  return 0;
}
}  // namespace

AssignmentListReader::AssignmentListReader(const PaneResources& resources) : AssignmentListReader(folderOf(resources)) {}

AssignmentListReader::AssignmentListReader(std::filesystem::path folder) : folder_(std::move(folder)) {}

// An empty path is passed on rather than replaced by a relative "Assignments", so the reader
// refuses each list instead of looking in the working directory.
std::filesystem::path AssignmentListReader::folderOf(const PaneResources& resources) {
  const std::filesystem::path& folder = resources.bundle().resourcesPath;
  return folder.empty() ? std::filesystem::path() : folder / "Assignments";
}

plist::Array AssignmentListReader::listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
    const std::string& listName, const std::optional<std::string>& defaultTask, const TaskIdMappings& mappings,
    const Localizer& localizer) {
  // The two nullopt values let the list's own "lastTask" and "shortList" apply.
  return listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKey(
      listName, defaultTask, std::nullopt, std::nullopt, mappings, localizer);
}

plist::Array AssignmentListReader::listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKey(
    const std::string& listName, const std::optional<std::string>& defaultTask,
    const std::optional<std::string>& lastTask, const std::optional<std::vector<std::string>>& shortList,
    const TaskIdMappings& mappings, const Localizer& localizer) {
  return listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKeyTopLevel(
      listName, defaultTask, lastTask, shortList, mappings, localizer, true);
}

plist::Array
AssignmentListReader::listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKeyTopLevel(
    const std::string& listName, const std::optional<std::string>& defaultTaskIn,
    const std::optional<std::string>& lastTaskIn, const std::optional<std::vector<std::string>>& shortListIn,
    const TaskIdMappings& mappings, const Localizer& localizer, bool /*topLevel*/) {
  paneLog(kTag, 3, "%s Reading from: %s", kSignature, listName.c_str());
  plist::Array result;
  // A list name is a file name in the folder, never a path.
  const bool plainName = !listName.empty() && listName.find('/') == std::string::npos && listName != "." &&
                         listName != "..";
  const std::filesystem::path path = folder_ / (listName + ".plist");
  if (!plainName || folder_.empty()) {
    paneLog(kTag, 0, "%s Assignment list not found at: %s", kSignature, path.c_str());
    return result;
  }
  // Only lists still open further up count. A list included twice in a row is read twice and its
  // entries appear twice, whereas A including B including A stops at the second A.
  if (std::find(readingPath_.begin(), readingPath_.end(), listName) != readingPath_.end()) {
    paneLog(kTag, 0, "%s Assignment list %s includes itself; skipped", kSignature, listName.c_str());
    return result;
  }
  auto file = plist::readPropertyListFile(path);
  const plist::Dictionary* list = file.ok() ? file.value().asDict() : nullptr;
  if (!list) {
    paneLog(kTag, 0, "%s Assignment list not found at: %s", kSignature, path.c_str());
    return result;
  }
  // A value from the caller wins over the list's own, and the result is handed down to included
  // lists. The outermost list that names a default, last task or short list thus decides for those
  // below it; a value found in an included list does not travel back up.
  const std::optional<std::string> defaultTask = defaultTaskIn ? defaultTaskIn : stringOf(*list, "defaultTask");
  const std::optional<std::string> lastTask = lastTaskIn ? lastTaskIn : stringOf(*list, "lastTask");
  const std::optional<std::vector<std::string>> shortList = shortListIn ? shortListIn : stringsOf(*list, "shortList");
  // Unlike the three values above, the category is not handed down: included entries carry the
  // category of the list that names them.
  const std::string category = stringOf(*list, "categoryName").value_or("");

  // Must be matched by the pop after the loop. The early returns all lie before this line, and the
  // loop leaves items with continue, so a normal pass keeps the stack balanced.
  readingPath_.push_back(listName);
  for (const std::string& item : stringsOf(*list, "tasks").value_or(std::vector<std::string>{})) {
    paneLog(kTag, 3, "%s -- processing task: %s", kSignature, item.c_str());
    if (!item.empty() && item[0] == '@') {
      // The included list starts with an empty result, so its removal items cannot reach entries
      // gathered here. With "A", "@Sub" and Sub holding "-A", "B", the outcome is A, B.
      plist::Array included = listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKeyTopLevel(
          item.substr(1), defaultTask, lastTask, shortList, mappings, localizer, false);
      for (plist::Value& entry : included) result.push_back(std::move(entry));
      continue;
    }
    if (!item.empty() && item[0] == '-') {
      const std::string name = item.substr(1);
      const std::optional<std::int64_t> task = mappings.taskIdForName(name);
      if (!task) {
        paneLog(kTag, 1, "%s Could not find task Id to remove for task name: %s", kSignature, name.c_str());
        continue;
      }
      // Removes all entries of the task gathered so far, including those from included lists, but
      // does not affect later items: "A", "B", "-A", "A" gives B, A.
      const auto removed = std::remove_if(result.begin(), result.end(), [&](const plist::Value& entry) {
        const plist::Value* id = entry.get("taskId");
        if (!id || id->readInteger() != *task) return false;
        paneLog(kTag, 3, "%s -- removing task: %s", kSignature, name.c_str());
        return true;
      });
      // Tested before the erase, which invalidates the iterator. A removal that matched nothing is
      // not recorded.
      if (removed != result.end()) removedTasks_.insert(*task);
      result.erase(removed, result.end());
      continue;
    }
    const std::optional<std::int64_t> task = mappings.taskIdForName(item);
    if (!task) {
      paneLog(kTag, 1, "%s Could not find task Id for task name: %s", kSignature, item.c_str());
      continue;
    }
    // Without a localizer the raw task name serves as the display name.
    plist::Dictionary entry{{"category", category},
                            {"localizedTaskName", localizer ? localizer(item) : item},
                            {"taskId", *task}};
    // Default takes precedence: a task that is both default and last is marked as default and gets
    // no "last" key.
    if (defaultTask && *defaultTask == item) {
      entry.set("default", true);
    } else {
      entry.set("default", false);
      entry.set("last", lastTask && *lastTask == item);
      // The list name is that of the list directly naming the task. If Mouse includes Sub, a
      // short-list item "@Mouse" does not match the tasks Sub contributes.
      entry.set("recommendedPriority", recommendedPriority(shortList, item, listName));
    }
    result.push_back(std::move(entry));
  }
  readingPath_.pop_back();
  return result;
}

}  // namespace prefpane
