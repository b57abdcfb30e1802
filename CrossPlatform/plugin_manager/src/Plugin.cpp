/*
 * Loads a version 1 package in its constructor: the defaults document is required, the tools
 * document is optional, and the identity is read out of the defaults.
 */
#include "CrossPlatform/plugin_manager/src/Plugin.h"

#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"

Plugin::Plugin(GUID guid, const std::string& pluginsFolder)
    : ManifestPlugin(guid, pluginsFolder, {"Plugin", false, false}) {
  defaultsPath_ = Folder().Path({PackageFolder::kManifest, "defaults.json"});
  if (!ReadManifest(defaultsPath_, defaults_) || defaults_.Wrapped().IsNull())
    throw PluginPackageException(-1, "Plugin ctor failure. Default manifest doc is NULL. Path: " + defaultsPath_);
  toolsPath_ = Folder().Path({PackageFolder::kManifest, "tools.json"});
  // The result is not checked: a package without usable tools still constructs.
  ReadManifest(toolsPath_, tools_);
  try {
    ManifestQueries::ReadIdentity(defaults_, identity_, false);
  } catch (const Corvane::RapidJsonUtils::Exception& error) {
    PLUGIN_LOG(plugin_log::kUntagged, 0, "Caught RapidJsonUtils Exception: %s", error.what());
  }
}

const IPlugin::Document& Plugin::InfoManifest() const {
  // Version 1 has no info manifest; a static empty document gives the returned reference something
  // that outlives the call.
  static const Document empty;
  return empty;
}

const std::string& Plugin::InfoManifestPath() const {
  static const std::string empty;
  return empty;
}
