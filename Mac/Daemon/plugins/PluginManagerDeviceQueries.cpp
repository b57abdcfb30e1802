#include "Mac/Daemon/plugins/PluginManagerDeviceQueries.h"

#include "Mac/Daemon/Utils/PluginGUIDText.h"

namespace agent {

std::optional<QBPluginHost::PluginInfo> PluginManagerDeviceQueries::HasPluginWithExecutablePath(
    const std::string& path) {
  PluginManager::PluginInfo found;
  if (!manager_.HasPluginWithExecutablePath(path, found)) return std::nullopt;
  return PluginInfo{found.name, found.pluginGUID.ToString(), found.whiteListed, found.native};
}

bool PluginManagerDeviceQueries::HasRegisteredPluginWithExecutablePath(const std::string& path) {
  return manager_.HasRegisteredPluginWithExecutablePath(path);
}

int PluginManagerDeviceQueries::GetProfileApplicationPathCount(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin ? manager_.GetProfileApplicationPathCount(*plugin) : 0;
}

std::optional<QBPluginHost::ProfileInfo> PluginManagerDeviceQueries::GetPluginProfileInfo(const std::string& guid,
                                                                                          int index) {
  const auto plugin = pluginGUIDOf(guid);
  ProfileInfo info;
  if (!plugin || !manager_.GetPluginProfileInfo(*plugin, index, info.applicationPath, info.applicationName, info.label))
    return std::nullopt;
  return info;
}

std::optional<std::int64_t> PluginManagerDeviceQueries::ManifestIntValue(const std::string& manifest,
                                                                         std::uint32_t modelId,
                                                                         const std::string& guid,
                                                                         const std::vector<std::string>& keyPath) {
  const auto plugin = pluginGUIDOf(guid);
  if (!plugin) return std::nullopt;
  bool found = false;
  const int value = manager_.ManifestIntValue(manifest, modelId, *plugin, keyPath, found);
  if (!found) return std::nullopt;
  return value;
}

std::string PluginManagerDeviceQueries::TaskNameForTaskId(const std::string& guid, std::uint32_t modelId,
                                                          int taskId) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin ? manager_.TaskNameForTaskId(*plugin, modelId, static_cast<std::uint32_t>(taskId)) : std::string();
}

void PluginManagerDeviceQueries::Feature4600Event(std::uint32_t modelId, std::uint32_t unitId,
                                                  const VantorEventData& event) {
  PluginManager::VantorEventData data;
  data.rotation = event.rotate;
  data.slot = event.slot;
  data.ratchet = event.ratchet;
  data.proximity = event.proximity;
  data.touch = event.touch;
  data.tap = event.tap;
  data.press = event.press;
  data.speed = event.speed;
  manager_.Feature4600Event(modelId, unitId, data);
}

void PluginManagerDeviceQueries::Feature2150Event(std::uint32_t modelId, std::uint32_t unitId,
                                                  const std::string& taskName, const Event2150Info& event) {
  PluginManager::Event2150Info info{static_cast<PluginManager::GestureState>(event.state), event.delta, event.ratchet,
                                    {event.period, event.minimumSensitivity, event.maximumSensitivity,
                                     event.sensitivity}};
  manager_.Feature2150Event(modelId, unitId, taskName, info);
}

void PluginManagerDeviceQueries::Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, int state,
                                                  const std::string& taskName) {
  // The host refuses states outside 1 to 3 itself, with its log line.
  manager_.Feature1b04Event(modelId, unitId, {static_cast<PluginManager::ButtonState>(state)}, taskName);
}

}  // namespace agent
