#pragma once
// A package of manifest version 1: "defaults.json" in its "Manifest" folder names the plug-in
// and its applications, "tools.json" its tools and tasks, one set for every device model
// (the model ids the queries take are ignored). Both are read once, at construction.

#include <string>

#include "CrossPlatform/plugin_manager/src/ManifestPlugin.h"

class Plugin : public ManifestPlugin {
 public:
  // Throws PluginPackageException when "defaults.json" cannot be read or is null; a missing
  // or broken "tools.json" leaves its document null, and "info" that cannot be used leaves
  // the identity as far as it was read (logged).
  Plugin(GUID guid, const std::string& pluginsFolder);

  const Document& ToolsManifest(ModelId) const override { return tools_; }
  const Document& DefaultsManifest(ModelId) const override { return defaults_; }
  const Document& InfoManifest() const override;
  const std::string& ToolsManifestPath(ModelId) const override { return toolsPath_; }
  const std::string& DefaultsManifestPath(ModelId) const override { return defaultsPath_; }
  const std::string& InfoManifestPath() const override;
  std::string apiVersion() const override { return "1.0"; }
  // The keyboard with the dial, the one model a version 1 package serves.
  std::vector<ModelId> GetSupportedDevices() const override { return {0x6B350}; }

 private:
  const Document& IdentityDocument() const override { return defaults_; }
  const Document& SearchedTools(ModelId) const override { return tools_; }

  Document defaults_;
  Document tools_;
  std::string defaultsPath_;
  std::string toolsPath_;
};
