#pragma once
// An installed plug-in package, whatever its manifest version: which applications it serves,
// which tools, tool options and tasks its manifests define, where its files lie. The host
// holds every package through this interface; PluginFactory::CreatePlugin picks the class.
// Queries never throw: what is not found gives the empty value (logged inside).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

class IPlugin {
 public:
  using ModelId = std::uint32_t;
  using Ptr = std::shared_ptr<IPlugin>;
  using Document = Corvane::RapidJsonUtils::RapidJsonDoc;
  // Path of a manifest file to the bytes its document was parsed from.
  using ManifestTexts = std::map<std::string, std::string>;

  virtual ~IPlugin() = default;

  virtual GUID PluginGUID() const = 0;
  virtual const std::string ExecutablePathForVersion(const std::string& applicationVersion) const = 0;
  virtual std::string ExecutableName() const = 0;
  virtual bool HasExecutablePath(const std::string& path) const = 0;
  virtual bool ExecutablePathAtIndex(int index, std::string& path) const = 0;
  virtual bool ExecutablePathAtIndex(int index, std::string& path, std::string& nameSuffix) const = 0;
  virtual int GetProfileApplicationPathCount() const = 0;
  virtual const std::string& PluginName() const = 0;
  virtual const Document& ToolsManifest(ModelId model) const = 0;
  virtual const Document& DefaultsManifest(ModelId model) const = 0;
  virtual const Document& InfoManifest() const = 0;
  virtual const std::string& ToolsManifestPath(ModelId model) const = 0;
  virtual const std::string& DefaultsManifestPath(ModelId model) const = 0;
  virtual const std::string& InfoManifestPath() const = 0;
  virtual std::string GalleryPath() const = 0;
  virtual std::string LanguagesPath() const = 0;
  virtual std::string ManifestPath() const = 0;
  virtual bool ValidToolId(ModelId model, const std::string& tool) const = 0;
  virtual bool RatchetMode(ModelId model, const std::string& tool, const std::string& option) const = 0;
  virtual bool HasBuiltinAction(ModelId model, const std::string& tool, const std::string& option) const = 0;
  virtual int TaskIdForToolOption(ModelId model, const std::string& tool, const std::string& option) const = 0;
  virtual int TaskIdForTaskName(ModelId model, const std::string& taskName, bool& found) const = 0;
  virtual bool RatchetModeForTaskName(ModelId model, const std::string& taskName) const = 0;
  virtual bool HasTask(ModelId model, const std::string& taskName) const = 0;
  virtual void markAsWhiteListed(bool whiteListed) = 0;
  virtual bool isWhiteListed() const = 0;
  virtual const std::string& publisherName() const = 0;
  virtual const std::string& version() const = 0;
  virtual std::string apiVersion() const = 0;
  virtual void setNative(bool native) = 0;
  virtual bool isNative() const = 0;
  virtual std::vector<ModelId> GetSupportedDevices() const = 0;
  // What this reading of the package is made of: the files read, with the bytes each held
  // then (a file that could not be read is not among them).
  virtual const ManifestTexts& ReadManifests() const = 0;
};
