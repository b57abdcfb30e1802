#include "CrossPlatform/plugin_manager/src/SignedPackageCheck.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginPaths.h"
#include "CrossPlatform/plugin_manager/src/PluginSecurity.h"

namespace {

constexpr double kFirstVersion2 = 2.0;
constexpr double kFirstUnsupported = 2.1;

// Logs the first of the paths that is a symbolic link; true when there is one.
bool anyLink(std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    if (!is_symlink(path)) continue;
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0, "Signed plugin file is a symbolic link: %s", path.c_str());
    return true;
  }
  return false;
}

// True when an entry of the folder whose name ends in ".json" is a symbolic link (logged).
bool anyLinkedManifest(const std::string& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".json") == 0 && anyLink({folder + "/" + name}))
      return true;
  }
  return false;
}

std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Whether the files the reading parsed hold the bytes the signature was checked over: each
// covered file read alike, and, where `allCovered`, no file read that the signature does not
// cover (logged when not).
bool readAsSigned(const IPlugin& plugin, const std::map<std::string, std::string>& signedTexts, bool allCovered) {
  for (const auto& [path, text] : plugin.ReadManifests()) {
    const auto found = signedTexts.find(path);
    if (found == signedTexts.end() && !allCovered) continue;
    if (found != signedTexts.end() && found->second == text) continue;
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0, "Manifest file changed since the plugin was read: %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

SignedPackageCheck::SignedPackageCheck(const PluginFolders& folders)
    : key_(folders.PublicKeyPath(), folders.keyTrust) {}

bool SignedPackageCheck::VerifySignedPlugin(const IPlugin::Ptr& plugin) const {
  if (!plugin) {
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0, "Cannot verify manifest signature of a NULL plugin");
    return false;
  }
  const std::string guid = plugin->PluginGUID().ToString();
  try {
    if (!key_.Usable()) return false;
    const std::string apiVersion = plugin->apiVersion();
    const double version = std::strtod(apiVersion.c_str(), nullptr);
    if (version < kFirstVersion2) return VerifyVersion1(*plugin);
    if (version >= kFirstVersion2 && version < kFirstUnsupported) return VerifyVersion2(*plugin);
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0,
               "Failed to verify signed plugin because its api_version is unsupported. Plugin's reported api_version: %s",
               apiVersion.c_str());
  } catch (const std::exception& error) {
    PLUGIN_LOG(plugin_log::kPluginManagerImpl, 0,
               "Caught exception when trying to verify if plugin is signed. Plugin: %s. Exception report: %s",
               guid.c_str(), error.what());
  }
  return false;
}

bool SignedPackageCheck::VerifyVersion1(const IPlugin& plugin) const {
  const std::string file = plugin.DefaultsManifestPath(0);
  const std::string signature = file + ".sig";
  const std::string manifest = plugin.ManifestPath();
  if (anyLink({parentOf(manifest), manifest, file, signature})) return false;
  std::string signedText;
  // Only the defaults file is signed in this version: its tools file is trusted with it.
  return PluginSecurity::VerifyFile(file, signature, key_.Path(), signedText) &&
         readAsSigned(plugin, {{file, signedText}}, false);
}

bool SignedPackageCheck::VerifyVersion2(const IPlugin& plugin) const {
  const std::string manifest = plugin.ManifestPath();
  const std::string signature = manifest + "/manifest.sig";
  if (anyLink({parentOf(manifest), manifest, signature}) || anyLinkedManifest(manifest)) return false;
  std::map<std::string, std::string> signedTexts;
  return PluginSecurity::VerifyFiles(manifest + "/*.json", signature, key_.Path(), signedTexts) &&
         readAsSigned(plugin, signedTexts, true);
}
