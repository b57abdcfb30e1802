#include "CrossPlatform/plugin_manager/src/PluginFactory.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "CrossPlatform/plugin_manager/src/ManifestFile.h"
#include "CrossPlatform/plugin_manager/src/PackageFolder.h"
#include "CrossPlatform/plugin_manager/src/Plugin.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginV2.h"

namespace {

constexpr double kFirstVersion2 = 2.0;
constexpr double kFirstUnsupported = 2.1;

GUID manifestGUID(const nlohmann::json& info) {
  try {
    return GUID::FromString(info.at("GUID").get<std::string>());
  } catch (const std::exception& error) {
    throw PluginFactoryException(PluginFactoryException::ManifestError, "%s", error.what());
  }
}

double apiVersion(const nlohmann::json& info) {
  std::string text;
  try {
    text = info.at("info").at("api_version").get<std::string>();
  } catch (const std::exception& error) {
    throw PluginFactoryException(PluginFactoryException::ManifestError, "%s", error.what());
  }
  char* end = nullptr;
  const double version = std::strtod(text.c_str(), &end);
  if (end == text.c_str())
    throw PluginFactoryException(PluginFactoryException::ManifestError, "api_version \"%s\" is not a number",
                                 text.c_str());
  return version;
}

}  // namespace

IPlugin::Ptr PluginFactory::CreatePlugin(GUID guid, const std::string& pluginsFolder) {
  const std::string infoPath = PackageFolder(guid, pluginsFolder).Path({PackageFolder::kManifest, "info.json"});
  struct stat status {};
  if (::stat(infoPath.c_str(), &status) != 0) {
    PLUGIN_LOG(plugin_log::kUntagged, 3, "No file at %s. Assuming plugin v1 format.", infoPath.c_str());
    return std::make_shared<Plugin>(guid, pluginsFolder);
  }

  // Unreadable and oversized files are parsed as empty text, and fail as text that is no JSON.
  std::string text;
  ManifestFile::ReadText(infoPath, text);
  const nlohmann::json info = nlohmann::json::parse(text);

  const GUID found = manifestGUID(info);
  if (found != guid)
    throw PluginFactoryException(PluginFactoryException::GUIDMismatch, "Plugin GUID mismatch. Expected: %s, found: %s",
                                 guid.ToString().c_str(), found.ToString().c_str());

  const double version = apiVersion(info);
  if (version < kFirstVersion2) return std::make_shared<Plugin>(guid, pluginsFolder);
  if (version >= kFirstVersion2 && version < kFirstUnsupported) return std::make_shared<PluginV2>(guid, pluginsFolder);
  throw PluginFactoryException(PluginFactoryException::UnsupportedVersion, "Unsupported plugin version: %0.1f", version);
}
