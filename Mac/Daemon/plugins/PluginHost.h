#pragma once
// What the agent application and its server call of the plug-in host (one of the agent's
// neighbours, see app/Neighbours.h); the base does nothing and answers "nothing there".

#include <cstdint>
#include <optional>
#include <string>

#include "Mac/Daemon/backup/PluginInstaller.h"
#include "Platform/plist/Value.h"

namespace agent {

// The application plug-in host.
class PluginHost : public PluginInstaller {
 public:
  ~PluginHost() override = default;
  virtual void initPluginManager() {}
  virtual void uninitPluginManager() {}
  void startPluginManagerIfNeeded() override {}
  virtual void stopPluginManagerIfNeeded(bool /*force*/) {}
  // The developer-mode switch's start and stop, with the switch's new value.
  virtual void startPluginManagerIfNeededDeveloperMode(bool /*developerMode*/) { startPluginManagerIfNeeded(); }
  virtual void stopPluginManagerIfNeededForceClose(bool /*developerMode*/, bool force) {
    stopPluginManagerIfNeeded(force);
  }
  virtual void enableDeveloperMode(bool) {}
  virtual bool isDeveloperMode() { return false; }
  // Paths and records; nullopt when the host has none. The host checks the names it is
  // given; the server refuses path-like manifest names before asking.
  virtual std::optional<std::string> manifestFilePath(std::uint32_t, const std::string&, const std::string&) {
    return std::nullopt;
  }
  virtual std::optional<std::string> pluginLanguagesPath(const std::string&) { return std::nullopt; }
  struct ProfileInfo {
    std::string guid, path, name;
  };
  virtual std::optional<ProfileInfo> pluginProfileInfoAtIndex(std::int32_t, std::uint32_t) { return std::nullopt; }
  virtual std::optional<ProfileInfo> pluginApplicationProfile(const std::string&, std::int32_t) {
    return std::nullopt;
  }
  virtual std::string pluginGalleryPath(const std::string&) { return {}; }
  virtual bool isWhiteListedPluginGUID(const std::string&) { return false; }
  virtual std::string publisherNameForPluginGUID(const std::string&) { return {}; }
  virtual std::string versionForPluginGUID(const std::string&) { return {}; }
  // The GUID of the known plug-in whose executable is `path`.
  virtual std::optional<std::string> pluginWithExecutablePath(const std::string&) { return std::nullopt; }
  // Whether `path` is an executable of the installed plug-in `guid`, trusted or not (a
  // reload is what makes a changed package trusted again).
  virtual bool isExecutableOfPlugin(const std::string& /*guid*/, const std::string& /*path*/) { return false; }
  virtual std::string sessionGUIDForPluginGUID(const std::string&) { return {}; }
  virtual void reloadPlugin(const plist::Dictionary& /*userInfo*/) {}
  virtual void requestInstallPlugins() {}
  virtual void installPlugins(const plist::Array&) {}
  // Without a host nothing is installed and no answer comes.
  void installPluginsWithNotificationName(const plist::Array&, const std::string&) override {}
  virtual void removeNonWhiteListedMirellePlugins() {}
  // An installation result seen on the bus (the host takes its own results where they arise).
  virtual void pluginInstallerNotificationFromBus(const plist::Dictionary& /*userInfo*/) {}
};

}  // namespace agent
