#pragma once
// Version-2 plug-in packages written by tests: a package folder named by its GUID holding
// its manifests, the info of a made-up publisher and, for each model it serves, a defaults
// file without controls and a tools file. Signing is the caller's (with its own key pair).

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plugin_test {

// One tool, "Brush" with its option "Size", and the task that changes its value.
inline constexpr const char* kBrushTools =
    R"({"tools": [{"name": "Brush", "tool_options": [{"name": "Size", "enabled": true}]}],)"
    R"( "tasks": [{"name": "changetoolvalue", "mac_id": 1, "ratchet_enabled": false}]})";

struct PluginPackage {
  std::string guid;
  std::string name;
  // What the package's applications are known by (mac_bundle) and their paths (mac_paths).
  std::string bundle;
  std::vector<std::string> applications;
  std::string version = "1.0.0";
  // Members merged over the info's own.
  nlohmann::json infoMembers = nlohmann::json::object();
  // Model ("6b350") to the text of its tools file.
  std::map<std::string, std::string> toolsByModel = {{"6b350", kBrushTools}};
};

// Writes the package into `folder`; returns the package's own folder.
inline std::filesystem::path writePluginPackage(const std::filesystem::path& folder, const PluginPackage& package) {
  nlohmann::json paths = nlohmann::json::array();
  for (const std::string& application : package.applications) paths.push_back({{"path", application}});
  nlohmann::json info = {{"GUID", package.guid},
                         {"info",
                          {{"name", package.name},
                           {"api_version", "2.0"},
                           {"publisher", "Made-up Tools"},
                           {"version", package.version},
                           {"mac_bundle", package.bundle},
                           {"mac_paths", paths}}}};
  for (const auto& [key, value] : package.infoMembers.items()) info["info"][key] = value;
  const std::filesystem::path root = folder / package.guid;
  const std::filesystem::path manifest = root / "Manifest";
  std::filesystem::create_directories(manifest);
  std::ofstream(manifest / "info.json", std::ios::binary | std::ios::trunc) << info.dump();
  for (const auto& [model, tools] : package.toolsByModel) {
    std::ofstream(manifest / ("defaults_" + model + ".json"), std::ios::binary | std::ios::trunc)
        << R"({"control_ids": []})";
    std::ofstream(manifest / ("tools_" + model + ".json"), std::ios::binary | std::ios::trunc) << tools;
  }
  return root;
}

}  // namespace plugin_test
