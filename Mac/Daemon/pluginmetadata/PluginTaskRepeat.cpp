#include "Mac/Daemon/pluginmetadata/PluginTaskRepeat.h"

#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/features/QBPluginHost.h"

std::optional<PluginTaskRepeat> PluginTaskRepeat::forApplicationTask(
    QBPluginHost& host, std::uint32_t modelId, const std::string& applicationPath, std::int32_t taskId,
    const std::function<void(const std::string& applicationPath)>& noPlugin) {
  if (applicationPath.empty()) return std::nullopt;
  const auto plugin = host.HasPluginWithExecutablePath(applicationPath);
  if (!plugin) {
    if (noPlugin) noPlugin(applicationPath);
    return std::nullopt;
  }
  // The repeat is the host's manifest value: no manifest of the reader's own is read.
  PluginMetadataReader reader(modelId, plugin->guid, {}, host);
  PluginTaskRepeat repeat;
  bool found = false;
  if (!reader.pluginTaskHasAutoRepeatOutDelayOutRepeatFound(taskId, &repeat.delayMilliseconds,
                                                            &repeat.repeatMilliseconds, &found) ||
      !found)
    return std::nullopt;
  return repeat;
}
