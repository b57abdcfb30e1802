#pragma once
// A package of manifest version 2: "info.json" in its "Manifest" folder names the plug-in and
// its applications; per device model a defaults file ("defaults_<model in hex>.json") and a
// tools file ("tools_<model in hex>.json") hold its assignments, tools and tasks. Everything
// is read once, at construction; only the white-listed and native flags change later.

#include <map>
#include <string>

#include "CrossPlatform/plugin_manager/src/IPlugin.h"
#include "CrossPlatform/plugin_manager/src/ManifestQueries.h"
#include "CrossPlatform/plugin_manager/src/PackageFolder.h"

class PluginV2 : public IPlugin {
 public:
  // Throws PluginPackageException when "info.json" cannot be read, the JSON helpers'
  // exception when its "info" cannot be used, and the file system's when "Manifest" cannot
  // be listed.
  PluginV2(GUID guid, const std::string& pluginsFolder);

  GUID PluginGUID() const override { return guid_; }
  const std::string ExecutablePathForVersion(const std::string& applicationVersion) const override;
  std::string ExecutableName() const override { return identity_.executableName; }
  bool HasExecutablePath(const std::string& path) const override;
  bool ExecutablePathAtIndex(int index, std::string& path) const override;
  bool ExecutablePathAtIndex(int index, std::string& path, std::string& nameSuffix) const override;
  int GetProfileApplicationPathCount() const override;
  const std::string& PluginName() const override { return identity_.name; }
  const Document& ToolsManifest(ModelId model) const override;
  const Document& DefaultsManifest(ModelId model) const override;
  const Document& InfoManifest() const override { return info_; }
  const std::string& ToolsManifestPath(ModelId model) const override;
  const std::string& DefaultsManifestPath(ModelId model) const override;
  const std::string& InfoManifestPath() const override { return infoPath_; }
  std::string GalleryPath() const override { return folder_.Path({PackageFolder::kGallery}); }
  std::string LanguagesPath() const override { return folder_.Path({PackageFolder::kLanguages}); }
  std::string ManifestPath() const override { return folder_.Path({PackageFolder::kManifest}); }
  bool ValidToolId(ModelId model, const std::string& tool) const override;
  bool RatchetMode(ModelId model, const std::string& tool, const std::string& option) const override;
  bool HasBuiltinAction(ModelId model, const std::string& tool, const std::string& option) const override;
  int TaskIdForToolOption(ModelId model, const std::string& tool, const std::string& option) const override;
  int TaskIdForTaskName(ModelId model, const std::string& taskName, bool& found) const override;
  bool RatchetModeForTaskName(ModelId model, const std::string& taskName) const override;
  bool HasTask(ModelId model, const std::string& taskName) const override;
  void markAsWhiteListed(bool whiteListed) override { whiteListed_ = whiteListed; }
  bool isWhiteListed() const override { return whiteListed_; }
  const std::string& publisherName() const override { return identity_.publisher; }
  const std::string& version() const override { return identity_.version; }
  std::string apiVersion() const override { return identity_.apiVersion; }
  void setNative(bool native) override { native_ = native; }
  bool isNative() const override { return native_; }
  std::vector<ModelId> GetSupportedDevices() const override;

 private:
  void FindModelFiles();
  // The model's tools document; std::out_of_range for a model without a tools file.
  const Document& Tools(ModelId model) const { return tools_.at(model); }

  GUID guid_;
  PackageFolder folder_;
  Document info_;
  std::map<ModelId, Document> defaults_;
  std::map<ModelId, Document> tools_;
  std::string infoPath_;
  std::map<ModelId, std::string> defaultsPaths_;
  std::map<ModelId, std::string> toolsPaths_;
  ManifestQueries::Identity identity_;
  bool whiteListed_ = true;
  bool native_ = false;
};
