#pragma once
// A package of manifest version 2: "info.json" in its "Manifest" folder names the plug-in and
// its applications; per device model a defaults file ("defaults_<model in hex>.json") and a
// tools file ("tools_<model in hex>.json") hold its assignments, tools and tasks. Everything
// is read once, at construction; only the white-listed and native flags change later.

#include <map>
#include <string>

#include "CrossPlatform/plugin_manager/src/ManifestPlugin.h"

class PluginV2 : public ManifestPlugin {
 public:
  // Throws PluginPackageException when "info.json" cannot be read, the JSON helpers'
  // exception when its "info" cannot be used, and the file system's when "Manifest" cannot
  // be listed.
  PluginV2(GUID guid, const std::string& pluginsFolder);

  const Document& ToolsManifest(ModelId model) const override;
  const Document& DefaultsManifest(ModelId model) const override;
  const Document& InfoManifest() const override { return info_; }
  const std::string& ToolsManifestPath(ModelId model) const override;
  const std::string& DefaultsManifestPath(ModelId model) const override;
  const std::string& InfoManifestPath() const override { return infoPath_; }
  std::string apiVersion() const override { return identity_.apiVersion; }
  std::vector<ModelId> GetSupportedDevices() const override;

 private:
  const Document& IdentityDocument() const override { return info_; }
  // std::out_of_range for a model without a tools file.
  const Document& SearchedTools(ModelId model) const override { return tools_.at(model); }
  void FindModelFiles();

  Document info_;
  std::map<ModelId, Document> defaults_;
  std::map<ModelId, Document> tools_;
  std::string infoPath_;
  std::map<ModelId, std::string> defaultsPaths_;
  std::map<ModelId, std::string> toolsPaths_;
};
