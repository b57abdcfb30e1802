#pragma once
// Where a plug-in's files are, as the agent answers: the plug-in of an application, its
// manifests for a device model and its languages folder. The window's agent link answers
// by default; tests answer with folders of their own. Plug-in JSON files are read whole
// up to 4 MiB; a larger, unreadable or malformed one reads as nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class PluginFiles {
 public:
  static constexpr std::uintmax_t kMaxJsonFileSize = 4u << 20;

  virtual ~PluginFiles() = default;
  // Whether the agent can be asked at all.
  virtual bool reachable() = 0;
  virtual std::optional<std::string> pluginGUIDForApplicationPath(const std::string& applicationPath) = 0;
  virtual std::optional<std::string> manifestPath(std::uint32_t modelId, const std::string& manifestName,
                                                  const std::string& pluginGUID) = 0;
  virtual std::optional<std::string> languagesFolder(const std::string& pluginGUID) = 0;
  virtual void reloadPlugin(const std::string& /*pluginGUID*/, std::uint32_t /*modelId*/,
                            const std::string& /*applicationPath*/) {}

  // The files in use (the agent's unless set); null gives back the agent's.
  static PluginFiles& current();
  static void setCurrent(std::shared_ptr<PluginFiles> files);

  static std::optional<plist::Value> readJsonFile(const std::filesystem::path& path);
  // A plug-in's GUID names folders only in its UUID form (lower case, no braces).
  static bool isPluginGUID(const std::string& guid);
};

}  // namespace prefpane
