#include "Mac/PreferencePane/MousePages/ProfilePluginTasks.h"

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/KeyboardPages/PluginMetadataReader.h"
#include "Mac/PreferencePane/Pages/AgentValues.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::mousepages {

// The plug-in's texts of the references in `references` (reference -> text).
std::optional<plist::Dictionary> ProfilePluginTasks::textsOf(const plist::Dictionary& references,
                                                             PluginFiles& files) const {
  return texts_.readLocalizedTextsFromTaskMappings(references, files);
}

void ProfilePluginTasks::profileSelected(const std::shared_ptr<QBDaemonProxy>& agent, std::uint32_t modelId,
                                         const std::string& path, const char* logTag, PluginFiles& files) {
  if (path == currentProfile_) return;
  currentProfile_ = path;
  if (path.empty()) {
    paneLog(logTag, 3, "User switched to all applications.");
    return;
  }
  paneLog(logTag, 3, "User switched to profile: %s", path.c_str());
  const std::optional<plist::Dictionary> info = agent ? agent->getPluginInfoForApplicationPath(path) : std::nullopt;
  if (!info) {
    paneLog(logTag, 3, "There is no plugin for: %s", path.c_str());
    mappings_.reset();
    return;
  }
  mappings_ = keyboardpages::PluginMetadataReader(modelId, info->getString("pluginGUID"), files).taskIdMappings();
}

TaskIdMappings ProfilePluginTasks::overlaid(TaskIdMappings base) const {
  if (mappings_)
    for (const auto& [task, name] : *mappings_) base.addMappingFromTaskIdToTaskName(task, name);
  return base;
}

std::map<std::string, std::string> ProfilePluginTasks::localizedEntries(PluginFiles& files) const {
  std::map<std::string, std::string> entries;
  if (!mappings_) return entries;
  plist::Dictionary references;
  for (const auto& [task, name] : *mappings_) references.set(agentvalues::controlKey(task), name);
  if (const auto texts = textsOf(references, files))
    for (const auto& [reference, text] : *texts)
      if (const std::string* value = text.asString()) entries[reference] = *value;
  return entries;
}

std::optional<std::string> ProfilePluginTasks::textOfTask(std::int64_t task, PluginFiles& files) const {
  if (!mappings_) return std::nullopt;
  const auto plugin = mappings_->find(task);
  if (plugin == mappings_->end()) return std::nullopt;
  const auto texts = textsOf(plist::Dictionary{{agentvalues::controlKey(task), plugin->second}}, files);
  return texts ? texts->getString(plugin->second, "Unknown") : std::string("Unknown");
}

}  // namespace prefpane::mousepages
