#pragma once
// Where a plug-in's files are, as the agent answers: the plug-in of an application, its
// manifests for a device model and its languages folder. The window sets the files its
// agent link answers; tests answer with folders of their own. Plug-in JSON files are read whole
// up to 4 MiB; a larger, unreadable or malformed one reads as nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class QBUIDaemonInterface;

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

  // The files the agent answers through `link`, which outlives them.
  static std::shared_ptr<PluginFiles> ofAgent(QBUIDaemonInterface& link);
  // The files in use; none (no plug-in is known) unless set, and again once set to null.
  static PluginFiles& current();
  static void setCurrent(std::shared_ptr<PluginFiles> files);

  static std::optional<plist::Value> readJsonFile(const std::filesystem::path& path);
  // A plug-in's GUID names folders only in its UUID form (lower case, no braces).
  static bool isPluginGUID(const std::string& guid);
};

// The files the agent answers through a link, in use while this lives.
class AgentPluginFilesInUse {
 public:
  explicit AgentPluginFilesInUse(QBUIDaemonInterface& link) { PluginFiles::setCurrent(PluginFiles::ofAgent(link)); }
  ~AgentPluginFilesInUse() { PluginFiles::setCurrent(nullptr); }
  AgentPluginFilesInUse(const AgentPluginFilesInUse&) = delete;
  AgentPluginFilesInUse& operator=(const AgentPluginFilesInUse&) = delete;
};

}  // namespace prefpane
