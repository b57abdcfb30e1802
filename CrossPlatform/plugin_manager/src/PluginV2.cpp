#include "CrossPlatform/plugin_manager/src/PluginV2.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "CrossPlatform/plugin_manager/src/ManifestFile.h"
#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"

namespace {

using ManifestQueries::Guarded;

const IPlugin::Document& emptyDoc() {
  static const IPlugin::Document document;
  return document;
}

const std::string& emptyPath() {
  static const std::string path;
  return path;
}

template <typename T>
const T& valueOr(const std::map<IPlugin::ModelId, T>& map, IPlugin::ModelId model, const T& fallback) {
  const auto found = map.find(model);
  return found == map.end() ? fallback : found->second;
}

// The model id of a per-model file: the hexadecimal number after the prefix in the matched
// text, its low 32 bits (a number past 64 bits reads as all ones).
IPlugin::ModelId modelIdAfter(const std::string& matched, std::size_t prefixLength) {
  return static_cast<IPlugin::ModelId>(std::strtoull(matched.c_str() + prefixLength, nullptr, 16));
}

}  // namespace

PluginV2::PluginV2(GUID guid, const std::string& pluginsFolder) : guid_(guid), folder_(guid, pluginsFolder) {
  infoPath_ = folder_.Path({PackageFolder::kManifest, "info.json"});
  if (!ManifestFile::Read(infoPath_, info_))
    throw PluginPackageException(-1, "PluginV2 ctor failure. Default manifest doc is NULL. Path: " + infoPath_);
  FindModelFiles();
  for (const auto& [model, path] : defaultsPaths_) ManifestFile::Read(path, defaults_[model]);
  for (const auto& [model, path] : toolsPaths_) ManifestFile::Read(path, tools_[model]);
  ManifestQueries::ReadIdentity(info_, identity_, true);
}

void PluginV2::FindModelFiles() {
  const std::string manifestFolder = ManifestPath();
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(manifestFolder)) {
    const std::string name = entry.path().filename().string();
    // Links are not followed: a linked per-model file is not read.
    if (name.empty() || !entry.is_regular_file() || entry.is_symlink()) continue;
    try {
      static const std::regex defaultsName("defaults_[0-9a-f]+\\.json", std::regex::ECMAScript);
      static const std::regex toolsName("tools_[0-9a-f]+\\.json", std::regex::ECMAScript);
      std::smatch match;
      const std::string path = manifestFolder + "/" + name;
      if (std::regex_search(name, match, defaultsName) && match.length() > 0)
        defaultsPaths_[modelIdAfter(match.str(), 9)] = path;
      else if (std::regex_search(name, match, toolsName) && match.length() > 0)
        toolsPaths_[modelIdAfter(match.str(), 6)] = path;
    } catch (const std::regex_error& error) {
      PLUGIN_LOG(plugin_log::kUntagged, 0, "Error in regular expression: %s", error.what());
    }
  }
}

const std::string PluginV2::ExecutablePathForVersion(const std::string& applicationVersion) const {
  const char* function = __PRETTY_FUNCTION__;
  std::string result = identity_.executableName;
  Guarded<bool>(function, false, false, [&] {
    ManifestQueries::ExecutablePathForVersion(info_, applicationVersion, result, "PluginV2", function);
    return true;
  });
  return result;
}

bool PluginV2::HasExecutablePath(const std::string& path) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, false, false,
                       [&] { return ManifestQueries::HasExecutablePath(info_, path); });
}

bool PluginV2::ExecutablePathAtIndex(int index, std::string& path) const {
  std::string nameSuffix;
  return ExecutablePathAtIndex(index, path, nameSuffix);
}

bool PluginV2::ExecutablePathAtIndex(int index, std::string& path, std::string& nameSuffix) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, false, false,
                       [&] { return ManifestQueries::ExecutablePathAtIndex(info_, index, path, nameSuffix); });
}

int PluginV2::GetProfileApplicationPathCount() const {
  return Guarded<int>(__PRETTY_FUNCTION__, false, 0, [&] { return ManifestQueries::ProfileApplicationPathCount(info_); });
}

const IPlugin::Document& PluginV2::ToolsManifest(ModelId model) const { return valueOr(tools_, model, emptyDoc()); }

const IPlugin::Document& PluginV2::DefaultsManifest(ModelId model) const {
  return valueOr(defaults_, model, emptyDoc());
}

const std::string& PluginV2::ToolsManifestPath(ModelId model) const { return valueOr(toolsPaths_, model, emptyPath()); }

const std::string& PluginV2::DefaultsManifestPath(ModelId model) const {
  return valueOr(defaultsPaths_, model, emptyPath());
}

bool PluginV2::ValidToolId(ModelId model, const std::string& tool) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, true, false, [&] { return ManifestQueries::ValidToolId(Tools(model), tool); });
}

bool PluginV2::RatchetMode(ModelId model, const std::string& tool, const std::string& option) const {
  const char* function = __PRETTY_FUNCTION__;
  return Guarded<bool>(function, true, false, [&] {
    return ManifestQueries::RatchetMode(Tools(model), tool, option, true, function);
  });
}

bool PluginV2::HasBuiltinAction(ModelId model, const std::string& tool, const std::string& option) const {
  const char* function = __PRETTY_FUNCTION__;
  return Guarded<bool>(function, true, false, [&] {
    return ManifestQueries::HasBuiltinAction(Tools(model), tool, option, function);
  });
}

int PluginV2::TaskIdForToolOption(ModelId model, const std::string& tool, const std::string& option) const {
  return Guarded<int>(__PRETTY_FUNCTION__, true, 0,
                      [&] { return ManifestQueries::TaskIdForToolOption(Tools(model), tool, option); });
}

int PluginV2::TaskIdForTaskName(ModelId model, const std::string& taskName, bool& found) const {
  found = false;
  return Guarded<int>(__PRETTY_FUNCTION__, true, 0,
                      [&] { return ManifestQueries::TaskIdForTaskName(Tools(model), taskName, found); });
}

bool PluginV2::RatchetModeForTaskName(ModelId model, const std::string& taskName) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, true, false,
                       [&] { return ManifestQueries::RatchetModeForTaskName(Tools(model), taskName); });
}

bool PluginV2::HasTask(ModelId model, const std::string& taskName) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, true, false, [&] { return ManifestQueries::HasTask(Tools(model), taskName); });
}

std::vector<IPlugin::ModelId> PluginV2::GetSupportedDevices() const {
  std::vector<ModelId> models;
  for (const auto& [model, path] : defaultsPaths_) models.push_back(model);
  return models;
}
