#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace {

constexpr const char* kGlobalFlags = "global";

}  // namespace

std::vector<std::string> PluginManager::PluginFlags::ReadFlagsFromJsonFile(const GUID& pluginGUID,
                                                                           const std::string& path) {
  std::ifstream stream(path);
  if (!stream.is_open() || stream.bad()) throw std::runtime_error("File stream is bad. File: " + path);
  const nlohmann::json root = nlohmann::json::parse(stream);
  std::vector<std::string> flags;
  if (!root.is_object()) return flags;
  for (const std::string& key : {std::string(kGlobalFlags), pluginGUID.ToString()}) {
    const auto member = root.find(key);
    if (member == root.end()) continue;
    for (const nlohmann::json& flag : member->get_ref<const nlohmann::json::array_t&>())
      flags.push_back(flag.get<std::string>());
  }
  return flags;
}
