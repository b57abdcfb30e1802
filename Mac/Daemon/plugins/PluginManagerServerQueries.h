#pragma once
// The settings interface's plug-in questions (the agent's plug-in host as the server sees
// it), answered by the host's facade: developer mode, manifest and folder paths, profiles,
// identity and sessions, and the reload of a plug-in's manifests. Starting, stopping and installing are the host glue's, which
// builds on this. GUID texts come normalised from the server; one that is no GUID finds
// nothing.

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/plugins/PluginHost.h"

namespace agent {

class PluginManagerServerQueries : public PluginHost {
 public:
  explicit PluginManagerServerQueries(PluginManager& manager) : manager_(manager) {}

  void enableDeveloperMode(bool on) override { manager_.EnableDeveloperMode(on); }
  bool isDeveloperMode() override { return manager_.isDeveloperMode(); }
  std::optional<std::string> manifestFilePath(std::uint32_t modelId, const std::string& manifest,
                                              const std::string& guid) override;
  std::optional<std::string> pluginLanguagesPath(const std::string& guid) override;
  std::optional<ProfileInfo> pluginProfileInfoAtIndex(std::int32_t index, std::uint32_t modelId) override;
  std::optional<ProfileInfo> pluginApplicationProfile(const std::string& guid, std::int32_t index) override;
  std::string pluginGalleryPath(const std::string& guid) override;
  bool isWhiteListedPluginGUID(const std::string& guid) override;
  std::string publisherNameForPluginGUID(const std::string& guid) override;
  std::string versionForPluginGUID(const std::string& guid) override;
  std::optional<std::string> pluginWithExecutablePath(const std::string& path) override;
  bool isExecutableOfPlugin(const std::string& guid, const std::string& path) override;
  std::string sessionGUIDForPluginGUID(const std::string& guid) override;
  // Reads the manifests of the plug-in the entry "pluginGUID" names again from its package.
  void reloadPlugin(const plist::Dictionary& userInfo) override;

 private:
  PluginManager& manager_;
};

}  // namespace agent
