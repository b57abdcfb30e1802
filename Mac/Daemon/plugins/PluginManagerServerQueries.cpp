#include "Mac/Daemon/plugins/PluginManagerServerQueries.h"

#include "Mac/Daemon/Utils/PluginGUIDText.h"

namespace agent {

namespace {

std::optional<std::string> unlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> PluginManagerServerQueries::manifestFilePath(std::uint32_t modelId,
                                                                        const std::string& manifest,
                                                                        const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  if (!plugin) return std::nullopt;
  return unlessEmpty(manager_.ManifestFilePath(modelId, manifest, *plugin));
}

std::optional<std::string> PluginManagerServerQueries::pluginLanguagesPath(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  if (!plugin) return std::nullopt;
  return unlessEmpty(manager_.PluginLanguagesPath(*plugin));
}

std::optional<PluginHost::ProfileInfo> PluginManagerServerQueries::pluginProfileInfoAtIndex(std::int32_t index,
                                                                                           std::uint32_t modelId) {
  GUID plugin;
  ProfileInfo info;
  if (!manager_.GetPluginProfileInfo(index, plugin, modelId, info.path, info.name)) return std::nullopt;
  info.guid = plugin.ToString();
  return info;
}

std::optional<PluginHost::ProfileInfo> PluginManagerServerQueries::pluginApplicationProfile(const std::string& guid,
                                                                                           std::int32_t index) {
  const auto plugin = pluginGUIDOf(guid);
  ProfileInfo info;
  if (!plugin || !manager_.GetPluginProfileInfo(*plugin, index, info.path, info.name)) return std::nullopt;
  info.guid = plugin->ToString();
  return info;
}

std::string PluginManagerServerQueries::pluginGalleryPath(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin ? manager_.PluginGalleryPath(*plugin) : std::string();
}

bool PluginManagerServerQueries::isWhiteListedPluginGUID(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin && manager_.isWhiteListedPluginGUID(*plugin);
}

std::string PluginManagerServerQueries::publisherNameForPluginGUID(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin ? manager_.getPublisherNameForPluginGUID(*plugin) : "Unknown";
}

std::string PluginManagerServerQueries::versionForPluginGUID(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin ? manager_.getVersionForPluginGUID(*plugin) : "Unknown";
}

std::optional<std::string> PluginManagerServerQueries::pluginWithExecutablePath(const std::string& path) {
  PluginManager::PluginInfo info;
  if (!manager_.HasPluginWithExecutablePath(path, info)) return std::nullopt;
  return info.pluginGUID.ToString();
}

bool PluginManagerServerQueries::isExecutableOfPlugin(const std::string& guid, const std::string& path) {
  const auto plugin = pluginGUIDOf(guid);
  return plugin && manager_.IsExecutableOfPlugin(*plugin, path);
}

std::string PluginManagerServerQueries::sessionGUIDForPluginGUID(const std::string& guid) {
  const auto plugin = pluginGUIDOf(guid);
  if (!plugin) return {};
  const GUID session = manager_.SessionGUIDForPluginGUID(*plugin);
  return session.IsEmpty() ? std::string() : session.ToString();
}

void PluginManagerServerQueries::reloadPlugin(const plist::Dictionary& userInfo) {
  if (const auto plugin = pluginGUIDOf(userInfo.getString("pluginGUID"))) manager_.ReloadPlugin(*plugin);
}

}  // namespace agent
