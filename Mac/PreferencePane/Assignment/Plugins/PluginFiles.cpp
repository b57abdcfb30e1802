/*
 * Finds a plug-in's files by asking the agent, and holds the shared checks for reading its JSON
 * and recognising its GUID. The proxy is fetched anew for each question; without one the answer is
 * empty, as if there were no such plug-in.
 */
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"

#include <QUuid>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
}  // namespace

bool AgentPluginFiles::reachable() { return link_.daemonProxy() != nullptr; }

std::optional<std::string> AgentPluginFiles::pluginGUIDForApplicationPath(const std::string& path) {
  auto p = link_.daemonProxy();
  const auto info = p ? p->getPluginInfoForApplicationPath(path) : std::nullopt;
  // An answer without a string under this key counts as no plug-in.
  const plist::Value* guid = info ? info->get("pluginGUID") : nullptr;
  return guid && guid->asString() ? std::optional<std::string>(*guid->asString()) : std::nullopt;
}

std::optional<std::string> AgentPluginFiles::manifestPath(std::uint32_t modelId, const std::string& name,
                                                          const std::string& guid) {
  auto p = link_.daemonProxy();
  return p ? p->getManifestFilePathForModelIdManifestNamePluginGUID(modelId, name, guid) : std::nullopt;
}

std::optional<std::string> AgentPluginFiles::languagesFolder(const std::string& guid) {
  auto p = link_.daemonProxy();
  return p ? p->languagesFolderForPluginGUID(guid) : std::nullopt;
}

void AgentPluginFiles::reloadPlugin(const std::string& guid, std::uint32_t modelId, const std::string& path) {
  if (auto p = link_.daemonProxy()) p->reloadPluginWithModelIdWithExecutablePath(guid, modelId, path);
}

std::optional<plist::Value> PluginFiles::readJsonFile(const std::filesystem::path& path) {
  std::error_code error;
  // Asking for the size first keeps an oversized file out of memory, and a missing file shows up
  // as an error code instead of an exception. Exactly 4,194,304 bytes is still accepted.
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
  // The text is parsed, written back and compared, so just one spelling of a UUID passes; upper
  // case or braces would differ from the written form.
  const QUuid uuid = QUuid::fromString(text);
  return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

}  // namespace prefpane
