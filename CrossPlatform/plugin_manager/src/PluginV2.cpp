/*
 * Loads a version 2 package in its constructor and then answers lookups by model from maps held in
 * memory. The info document comes first and is mandatory; FindModelFiles then fills the two path
 * maps, and these decide which per-model documents are read. Lookups for an unknown model return a
 * reference to a shared empty object, except SearchedTools, which throws.
 */
#include "CrossPlatform/plugin_manager/src/PluginV2.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "CrossPlatform/plugin_manager/src/PluginPackageException.h"

namespace {

// A static object, because the accessors return references that must outlive the call; emptyPath()
// exists for the same reason.
const IPlugin::Document& emptyDoc() {
  static const IPlugin::Document document;
  return document;
}

const std::string& emptyPath() {
  static const std::string path;
  return path;
}

// Returns a reference into the map or to `fallback` itself, so never pass a temporary as the
// fallback.
template <typename T>
const T& valueOr(const std::map<IPlugin::ModelId, T>& map, IPlugin::ModelId model, const T& fallback) {
  const auto found = map.find(model);
  return found == map.end() ? fallback : found->second;
}

// The model id of a per-model file: the hexadecimal number after the prefix in its name,
// its low 32 bits (a number past 64 bits reads as all ones).
IPlugin::ModelId modelIdAfter(const std::string& matched, std::size_t prefixLength) {
  return static_cast<IPlugin::ModelId>(std::strtoull(matched.c_str() + prefixLength, nullptr, 16));
}

}  // namespace

PluginV2::PluginV2(GUID guid, const std::string& pluginsFolder)
    : ManifestPlugin(guid, pluginsFolder, {"PluginV2", true, true}) {
  infoPath_ = Folder().Path({PackageFolder::kManifest, "info.json"});
  if (!ReadManifest(infoPath_, info_) || info_.Wrapped().IsNull())
    throw PluginPackageException(-1, "PluginV2 ctor failure. Default manifest doc is NULL. Path: " + infoPath_);
  FindModelFiles();
  // Indexing creates the entry whatever ReadManifest returns, so each model with a path also has a
  // document entry.
  for (const auto& [model, path] : defaultsPaths_) ReadManifest(path, defaults_[model]);
  for (const auto& [model, path] : toolsPaths_) ReadManifest(path, tools_[model]);
  ManifestQueries::ReadIdentity(info_, identity_, true);
}

void PluginV2::FindModelFiles() {
  const std::string manifestFolder = ManifestPath();
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(manifestFolder)) {
    const std::string name = entry.path().filename().string();
    // Links are not followed: a linked per-model file is not read.
    if (name.empty() || !entry.is_regular_file() || entry.is_symlink()) continue;
    // A static whose construction throws stays uninitialized, so a bad expression would be tried
    // and logged again for each entry.
    try {
      // Whole names only: each is a ".json" file, so the package's signature covers it.
      static const std::regex defaultsName("defaults_[0-9a-f]+\\.json", std::regex::ECMAScript);
      static const std::regex toolsName("tools_[0-9a-f]+\\.json", std::regex::ECMAScript);
      const std::string path = manifestFolder + "/" + name;
      // The offsets 9 and 6 are the lengths of "defaults_" and "tools_". "defaults_4082.json"
      // gives 0x4082, or 16514, as parsing stops at the dot. Upper-case digits do not match. If
      // two names give the same number, such as "tools_1.json" and "tools_01.json", the one listed
      // later replaces the other.
      if (std::regex_match(name, defaultsName))
        defaultsPaths_[modelIdAfter(name, 9)] = path;
      else if (std::regex_match(name, toolsName))
        toolsPaths_[modelIdAfter(name, 6)] = path;
    } catch (const std::regex_error& error) {
      PLUGIN_LOG(plugin_log::kUntagged, 0, "Error in regular expression: %s", error.what());
    }
  }
}

const IPlugin::Document& PluginV2::ToolsManifest(ModelId model) const { return valueOr(tools_, model, emptyDoc()); }

const IPlugin::Document& PluginV2::DefaultsManifest(ModelId model) const {
  return valueOr(defaults_, model, emptyDoc());
}

const std::string& PluginV2::ToolsManifestPath(ModelId model) const { return valueOr(toolsPaths_, model, emptyPath()); }

const std::string& PluginV2::DefaultsManifestPath(ModelId model) const {
  return valueOr(defaultsPaths_, model, emptyPath());
}

// In ascending order, as the map is sorted. Defaults files alone decide: a model with only a tools
// file is not listed, and a listed one may lack tools.
std::vector<IPlugin::ModelId> PluginV2::GetSupportedDevices() const {
  std::vector<ModelId> models;
  for (const auto& [model, path] : defaultsPaths_) models.push_back(model);
  return models;
}
