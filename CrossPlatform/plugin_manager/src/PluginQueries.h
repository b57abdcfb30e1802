#pragma once
// What the agent and the settings window ask about installed packages: manifest values at
// key paths, manifest paths, identity, task names and application profiles. Nothing here
// fails towards the caller: what is not found gives the neutral answer, logged.

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/PluginHostState.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"

class PluginQueries {
 public:
  explicit PluginQueries(const PluginHostState& state) : state_(state) {}

  std::string ManifestStringValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                                  const std::vector<std::string>& keyPath, bool& found) const;
  int ManifestIntValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                       const std::vector<std::string>& keyPath, bool& found) const;
  bool ManifestBoolValue(const std::string& manifest, std::uint32_t modelId, const GUID& pluginGUID,
                         const std::vector<std::string>& keyPath, bool& found) const;
  bool HasPluginWithExecutablePath(const std::string& path, PluginManager::PluginInfo& info) const;
  // Whether `path` is an executable of the package of the GUID, white-listed or not.
  bool IsExecutableOfPlugin(const GUID& pluginGUID, const std::string& path) const;
  bool isWhiteListedPluginGUID(const GUID& pluginGUID) const;
  std::string ManifestFilePath(std::uint32_t modelId, const std::string& manifest, const GUID& pluginGUID) const;
  std::string getPublisherNameForGUID(const GUID& pluginGUID) const;
  std::string getVersionForPluginGUID(const GUID& pluginGUID) const;
  std::string PluginGalleryPath(const GUID& pluginGUID) const;
  std::string PluginLanguagesPath(const GUID& pluginGUID) const;
  std::string TaskNameForTaskId(const GUID& pluginGUID, std::uint32_t modelId, std::uint32_t taskId) const;
  bool GetPluginProfileInfo(int index, GUID& pluginGUID, std::uint32_t modelId, std::string& path,
                            std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name) const;
  bool GetPluginProfileInfo(const GUID& pluginGUID, int index, std::string& path, std::string& name,
                            std::string& nameSuffix) const;
  int GetProfileApplicationPathCount(const GUID& pluginGUID) const;

 private:
  // The name application profiles of the package carry, written when its manifest has one.
  void ProfileName(const IPlugin::Ptr& plugin, std::string& name) const;

  const PluginHostState& state_;
};
