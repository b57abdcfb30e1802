/*
 * Turns a plug-in's tools manifest into a map from numeric task id to a "GUID:task name"
 * reference. Each call finds the path through files_ and reads the manifest again; nothing is
 * cached, so callers keep the result.
 */
#include "Mac/PreferencePane/KeyboardPages/PluginMetadataReader.h"

#include <utility>

#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::keyboardpages {

namespace {
constexpr const char* kTag = "PluginMetadataReader";
}  // namespace

PluginMetadataReader::PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, PluginFiles& files)
    : modelId_(modelId), pluginGUID_(std::move(pluginGUID)), files_(files) {}

std::optional<std::map<std::int64_t, std::string>> PluginMetadataReader::taskIdMappings() const {
  // The GUID is checked before it is used to look up a path.
  if (!PluginFiles::isPluginGUID(pluginGUID_)) return std::nullopt;
  const std::optional<std::string> path = files_.manifestPath(modelId_, "tools.json", pluginGUID_);
  if (!path) return std::nullopt;
  const std::optional<plist::Value> tools = PluginFiles::readJsonFile(*path);
  if (!tools || !tools->isDict()) {
    paneLog(kTag, 1, "-- no tools manifest for %s", pluginGUID_.c_str());
    return std::nullopt;
  }
  std::map<std::int64_t, std::string> mappings;
  const plist::Value* tasks = tools->get("tasks");
  // A readable manifest without a tasks array gives an empty map, which callers can tell from the
  // nullopt of a missing manifest.
  if (!tasks || !tasks->asArray()) return mappings;
  for (const plist::Value& task : *tasks->asArray()) {
    const plist::Value* name = task.get("name");
    const plist::Value* id = task.get("mac_id");
    const std::optional<std::int64_t> taskId = id && id->isNumber() ? id->readInteger() : std::nullopt;
    if (!name || !name->asString() || name->asString()->empty() || !taskId || *taskId < 0) continue;
    // For GUID "G", the name "Crop" with mac_id 12 becomes 12 -> "G:Crop". A later task with the
    // same id replaces the earlier one.
    mappings[*taskId] = pluginGUID_ + ":" + *name->asString();
  }
  return mappings;
}

}  // namespace prefpane::keyboardpages
