#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"

#include <QUuid>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Log/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";

class AgentPluginFiles final : public PluginFiles {
 public:
  explicit AgentPluginFiles(QBUIDaemonInterface& link) : link_(link) {}
  bool reachable() override { return proxy() != nullptr; }
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string& path) override {
    auto p = proxy();
    const auto info = p ? p->getPluginInfoForApplicationPath(path) : std::nullopt;
    const plist::Value* guid = info ? info->get("pluginGUID") : nullptr;
    return guid && guid->asString() ? std::optional<std::string>(*guid->asString()) : std::nullopt;
  }
  std::optional<std::string> manifestPath(std::uint32_t modelId, const std::string& name,
                                          const std::string& guid) override {
    auto p = proxy();
    return p ? p->getManifestFilePathForModelIdManifestNamePluginGUID(modelId, name, guid) : std::nullopt;
  }
  std::optional<std::string> languagesFolder(const std::string& guid) override {
    auto p = proxy();
    return p ? p->languagesFolderForPluginGUID(guid) : std::nullopt;
  }
  void reloadPlugin(const std::string& guid, std::uint32_t modelId, const std::string& path) override {
    if (auto p = proxy()) p->reloadPluginWithModelIdWithExecutablePath(guid, modelId, path);
  }

 private:
  std::shared_ptr<QBDaemonProxy> proxy() { return link_.daemonProxy(); }

  QBUIDaemonInterface& link_;
};

// What is asked before the window has handed its agent's files: no plug-in is known.
class NoPluginFiles final : public PluginFiles {
 public:
  bool reachable() override { return false; }
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string&) override { return std::nullopt; }
  std::optional<std::string> manifestPath(std::uint32_t, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> languagesFolder(const std::string&) override { return std::nullopt; }
};

std::shared_ptr<PluginFiles>& installed() {
  static std::shared_ptr<PluginFiles> files;
  return files;
}
}  // namespace

std::shared_ptr<PluginFiles> PluginFiles::ofAgent(QBUIDaemonInterface& link) {
  return std::make_shared<AgentPluginFiles>(link);
}

PluginFiles& PluginFiles::current() {
  static NoPluginFiles none;
  return installed() ? *installed() : none;
}

void PluginFiles::setCurrent(std::shared_ptr<PluginFiles> files) { installed() = std::move(files); }

std::optional<plist::Value> PluginFiles::readJsonFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  if (size > kMaxJsonFileSize) {
    paneLog(kTag, 0, "-- %s is larger than %ju bytes; not read", path.c_str(), kMaxJsonFileSize);
    return std::nullopt;
  }
  return JSON::loadDictionaryFromJSONFile(path);
}

bool PluginFiles::isPluginGUID(const std::string& guid) {
  const QString text = QString::fromStdString(guid);
  const QUuid uuid = QUuid::fromString(text);
  return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

}  // namespace prefpane
