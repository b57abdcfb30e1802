#include "CrossPlatform/plugin_manager/src/PluginQueries.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "CrossPlatform/plugin_manager/src/ManifestKeyPath.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

using Corvane::RapidJsonUtils::KeyPath;
using Corvane::RapidJsonUtils::RapidJsonValue;
using plugin_log::kPluginManager;

namespace {

constexpr const char* kInfoManifest = "info.json";
constexpr const char* kDefaultsManifest = "defaults.json";
constexpr const char* kToolsManifest = "tools.json";
constexpr const char* kUnknown = "Unknown";

// The manifest a name stands for; null (logged) for a name that is none of the three.
const IPlugin::Document* manifestNamed(const IPlugin& plugin, const std::string& name, IPlugin::ModelId model) {
  if (name == kInfoManifest) return &plugin.InfoManifest();
  if (name == kDefaultsManifest) return &plugin.DefaultsManifest(model);
  if (name == kToolsManifest) return &plugin.ToolsManifest(model);
  PLUGIN_LOG(kPluginManager, 0, "Unknown manifest name: %s", name.c_str());
  return nullptr;
}

template <typename R>
using Walk = R (*)(const RapidJsonValue&, const KeyPath&, bool&);

void logUnknownPlugin(const GUID& pluginGUID) {
  PLUGIN_LOG(kPluginManager, 0, "Could not find plugin: %s", pluginGUID.ToString().c_str());
}

}  // namespace

namespace {

template <typename R>
R manifestValue(const IPlugin::Ptr& plugin, const GUID& pluginGUID, const std::string& manifest,
                std::uint32_t modelId, const KeyPath& keyPath, bool& found, Walk<R> walk) {
  found = false;
  if (!plugin) {
    logUnknownPlugin(pluginGUID);
    return R{};
  }
  const IPlugin::Document* document = manifestNamed(*plugin, manifest, modelId);
  if (!document) return R{};
  try {
    return walk(RapidJsonValue(&document->Wrapped(), false), keyPath, found);
  } catch (const Corvane::RapidJsonUtils::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught RapidJsonUtils Exception: %s", error.what());
    found = false;
    return R{};
  }
}

}  // namespace

std::string PluginQueries::ManifestStringValue(const std::string& manifest, std::uint32_t modelId,
                                               const GUID& pluginGUID, const KeyPath& keyPath, bool& found) const {
  return manifestValue<std::string>(state_.FindPlugin(pluginGUID), pluginGUID, manifest, modelId, keyPath, found,
                                    &Corvane::RapidJsonUtils::stringValueFromJsonValue);
}

int PluginQueries::ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                    const KeyPath& keyPath, bool& found) const {
  return manifestValue<int>(state_.FindPlugin(pluginGUID), pluginGUID, manifest, modelId, keyPath, found,
                            &Corvane::RapidJsonUtils::intValueFromJsonValue);
}

bool PluginQueries::ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                      const KeyPath& keyPath, bool& found) const {
  return manifestValue<bool>(state_.FindPlugin(pluginGUID), pluginGUID, manifest, modelId, keyPath, found,
                             &Corvane::RapidJsonUtils::boolValueFromJsonValue);
}

std::string PluginQueries::ManifestFilePath(std::uint32_t modelId, const std::string& manifest,
                                            const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) {
    logUnknownPlugin(pluginGUID);
    return {};
  }
  if (manifest == kDefaultsManifest) return plugin->DefaultsManifestPath(modelId);
  if (manifest == kInfoManifest) return plugin->InfoManifestPath();
  if (manifest == kToolsManifest) return plugin->ToolsManifestPath(modelId);
  PLUGIN_LOG(kPluginManager, 0, "Unknown manifest name: %s", manifest.c_str());
  return {};
}

bool PluginQueries::HasPluginWithExecutablePath(const std::string& path, PluginManager::PluginInfo& info) const {
  if (path.empty()) return false;
  std::lock_guard lock(state_.pluginsMutex);
  const auto found = state_.plugins.FindByExecutablePath(path, state_.developerMode);
  if (found == state_.plugins.end()) return false;
  info.name = (*found)->PluginName();
  info.pluginGUID = (*found)->PluginGUID();
  info.whiteListed = (*found)->isWhiteListed();
  info.native = (*found)->isNative();
  return true;
}

bool PluginQueries::IsExecutableOfPlugin(const GUID& pluginGUID, const std::string& path) const {
  if (path.empty()) return false;
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  return plugin && plugin->HasExecutablePath(path);
}

bool PluginQueries::isWhiteListedPluginGUID(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) logUnknownPlugin(pluginGUID);
  return plugin && plugin->isWhiteListed();
}

std::string PluginQueries::getPublisherNameForGUID(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) logUnknownPlugin(pluginGUID);
  return plugin ? plugin->publisherName() : kUnknown;
}

std::string PluginQueries::getVersionForPluginGUID(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) logUnknownPlugin(pluginGUID);
  return plugin ? plugin->version() : kUnknown;
}

std::string PluginQueries::PluginGalleryPath(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) logUnknownPlugin(pluginGUID);
  return plugin ? plugin->GalleryPath() : std::string();
}

std::string PluginQueries::PluginLanguagesPath(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (plugin) return plugin->LanguagesPath();
  logUnknownPlugin(pluginGUID);
  if (!state_.developerMode) return {};
  const std::string path = state_.folders.sdk + "/" + pluginGUID.ToString() + "/Languages/";
  PLUGIN_LOG(kPluginManager, 3, "Developer mode on: language path : %s", path.c_str());
  return path;
}

std::string PluginQueries::TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId,
                                             std::uint32_t taskId) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) {
    logUnknownPlugin(pluginGUID);
    return {};
  }
  const std::string guidText = pluginGUID.ToString();
  const RapidJsonValue root(&plugin->ToolsManifest(modelId).Wrapped(), false);
  try {
    if (!root.HasMember("tasks")) {
      PLUGIN_LOG(kPluginManager, 0, "Could not find tasks node in tools manifest for plugin: %s", guidText.c_str());
      return {};
    }
    for (const RapidJsonValue task : root["tasks"]) {
      const std::string name = task["name"].Get<std::string>();
      PLUGIN_LOG(kPluginManager, 3, "-- Processing task: %s", name.c_str());
      const unsigned id = task.HasMember("mac_id") ? task["mac_id"].Get<unsigned>() : 0;
      if (id == taskId) return name;
    }
  } catch (const Corvane::RapidJsonUtils::Exception& error) {
    PLUGIN_LOG(kPluginManager, 0, "Caught RapidJsonUtils Exception: %s", error.what());
  }
  PLUGIN_LOG(kPluginManager, 0, "Could not find taskId: %u for plugin: %s", taskId, guidText.c_str());
  return {};
}

void PluginQueries::ProfileName(const IPlugin::Ptr& plugin, std::string& name) const {
  const bool version1 = std::strtod(plugin->apiVersion().c_str(), nullptr) < 2.0;
  bool found = false;
  const std::string profileName = ManifestStringValue(version1 ? kDefaultsManifest : kInfoManifest, 0,
                                                      plugin->PluginGUID(), {"info", "name"}, found);
  if (found) name = profileName;
}

bool PluginQueries::GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                                         std::string& name) const {
  int number = 0;
  for (const IPlugin::Ptr& plugin : state_.GetPluginList()) {
    const std::vector<IPlugin::ModelId> models = plugin->GetSupportedDevices();
    if (std::find(models.begin(), models.end(), modelId) == models.end()) continue;
    std::string entryPath;
    for (int entry = 0; plugin->ExecutablePathAtIndex(entry, entryPath); ++entry, ++number) {
      if (number != index) continue;
      pluginGUID = plugin->PluginGUID();
      path = entryPath;
      ProfileName(plugin, name);
      return true;
    }
  }
  return false;
}

bool PluginQueries::GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path,
                                         std::string& name) const {
  std::string nameSuffix;
  return GetPluginProfileInfo(pluginGUID, index, path, name, nameSuffix);
}

bool PluginQueries::GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                                         std::string& nameSuffix) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "No manifest found for white listed plugin: %s", pluginGUID.ToString().c_str());
    return false;
  }
  std::string entryPath, entrySuffix;
  if (!plugin->ExecutablePathAtIndex(index, entryPath, entrySuffix)) return false;
  path = entryPath;
  nameSuffix = entrySuffix;
  ProfileName(plugin, name);
  return true;
}

int PluginQueries::GetProfileApplicationPathCount(const GUID& pluginGUID) const {
  const IPlugin::Ptr plugin = state_.FindPlugin(pluginGUID);
  if (!plugin) {
    PLUGIN_LOG(kPluginManager, 0, "No manifest found for white listed plugin: %s", pluginGUID.ToString().c_str());
    return 0;
  }
  return plugin->GetProfileApplicationPathCount();
}
