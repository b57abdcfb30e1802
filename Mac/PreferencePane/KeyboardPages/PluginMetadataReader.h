#pragma once
// What a plug-in's tools manifest ("tools.json", found through the agent for a device
// model) says of its tasks: each task's numeric "mac_id" names the plug-in task
// "<plug-in GUID>:<task name>". A task without a name or a non-negative numeric id is
// left out; a plug-in without a readable manifest has no mappings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace prefpane {
class PluginFiles;
}

namespace prefpane::keyboardpages {

class PluginMetadataReader {
 public:
  // The manifest is found in `files`, which outlive the reader.
  PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, PluginFiles& files);

  // Task id -> plug-in task; nullopt without a tools manifest.
  std::optional<std::map<std::int64_t, std::string>> taskIdMappings() const;

 private:
  std::uint32_t modelId_;
  std::string pluginGUID_;
  PluginFiles& files_;
};

}  // namespace prefpane::keyboardpages
