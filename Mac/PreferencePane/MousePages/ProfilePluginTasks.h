#pragma once
// The tasks of the plug-in that serves the application whose profile a page edits: read
// from the plug-in's tools manifest whenever the user picks another application, kept when
// the user goes back to all applications (they are consulted only while an application is
// edited). They name the plug-in's tasks in the assignment popup's vocabulary, and give a
// control assigned one of them the plug-in's text of it. Main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Mac/PreferencePane/Helpers/TaskIdMappings.h"
#include "Platform/plist/Value.h"

namespace prefpane {
class PluginFiles;
class PluginLocalizedStringReader;
class QBDaemonProxy;
}

namespace prefpane::mousepages {

class ProfilePluginTasks {
 public:
  // The tasks' texts are read with `texts`, which outlives the tasks.
  explicit ProfilePluginTasks(PluginLocalizedStringReader& texts) : texts_(texts) {}

  // The edited profile is now `path` (empty: all applications). The same path again
  // changes nothing; another application's plug-in (or none) is asked of the agent, its
  // tools manifest found in `files`.
  void profileSelected(const std::shared_ptr<QBDaemonProxy>& agent, std::uint32_t modelId, const std::string& path,
                       const char* logTag, PluginFiles& files);

  // Task id -> "<plug-in GUID>:<task name>"; nullopt when no plug-in serves the application.
  const std::optional<std::map<std::int64_t, std::string>>& mappings() const { return mappings_; }
  // `base` with the plug-in's tasks laid over it (a task id in both takes the plug-in's name).
  TaskIdMappings overlaid(TaskIdMappings base) const;
  // Each plug-in task's reference -> its text in the user's language, the translations
  // found in `files`.
  std::map<std::string, std::string> localizedEntries(PluginFiles& files) const;
  // The text of `task` when it is one of the plug-in's, else nullopt.
  std::optional<std::string> textOfTask(std::int64_t task, PluginFiles& files) const;

 private:
  std::optional<plist::Dictionary> textsOf(const plist::Dictionary& references, PluginFiles& files) const;

  PluginLocalizedStringReader& texts_;
  std::string currentProfile_;
  std::optional<std::map<std::int64_t, std::string>> mappings_;
};

}  // namespace prefpane::mousepages
