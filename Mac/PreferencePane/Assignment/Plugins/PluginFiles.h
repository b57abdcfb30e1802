#pragma once
// Where a plug-in's files are, as the agent answers: the plug-in of an application, its
// manifests for a device model and its languages folder. The window's readers are handed
// the files its agent link answers (AgentPluginFiles); tests answer with folders of their
// own. Plug-in JSON files are read whole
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

  static std::optional<plist::Value> readJsonFile(const std::filesystem::path& path);
  // A plug-in's GUID names folders only in its UUID form (lower case, no braces).
  static bool isPluginGUID(const std::string& guid);
};

// The files the agent answers through a link, which outlives them.
class AgentPluginFiles final : public PluginFiles {
 public:
  explicit AgentPluginFiles(QBUIDaemonInterface& link) : link_(link) {}
  bool reachable() override;
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string& applicationPath) override;
  std::optional<std::string> manifestPath(std::uint32_t modelId, const std::string& manifestName,
                                          const std::string& pluginGUID) override;
  std::optional<std::string> languagesFolder(const std::string& pluginGUID) override;
  void reloadPlugin(const std::string& pluginGUID, std::uint32_t modelId, const std::string& applicationPath) override;

 private:
  QBUIDaemonInterface& link_;
};

}  // namespace prefpane
