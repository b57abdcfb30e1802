// The SDK plug-ins folder, watched while the server runs: a package folder that holds a
// manifest is scanned and added, one that lost it is removed.

#include <filesystem>

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/PluginFolderMonitor.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

#define GLUE_LOG(level, ...) ::agent::agentLog(kPluginHostLogTag, level, __VA_ARGS__)

// The manifest a package is known by: "info.json" (version 2), else "defaults.json"
// (version 1). Both hold "info" -> "mac_bundle".
std::optional<std::filesystem::path> manifestOf(const std::filesystem::path& package) {
  std::error_code error;
  for (const char* name : {"info.json", "defaults.json"}) {
    const auto file = package / "Manifest" / name;
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return std::nullopt;
}

std::optional<std::string> bundleOf(const std::filesystem::path& manifest) {
  const auto value = JSON::loadDictionaryFromJSONFile(manifest);
  const plist::Value* bundle = value ? value->get("info") : nullptr;
  bundle = bundle ? bundle->get("mac_bundle") : nullptr;
  const std::string* text = bundle ? bundle->asString() : nullptr;
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

}  // namespace

void AgentPluginHost::startExternalPluginsDirectoryMonitor() {
  if (folderMonitor_) {
    GLUE_LOG(2, "ExternalPluginsDirectoryMonitor exit, already running");
    return;
  }
  auto monitor = std::make_unique<PluginFolderMonitor>(
      *context_.loop, context_.folders.sdk, context_.folderLatency,
      [this](const std::vector<std::string>& paths) { directoryMonitorCallback(paths); },
      [](int level, const std::string& line) { GLUE_LOG(level, "%s", line.c_str()); });
  if (!monitor->start()) {
    GLUE_LOG(0, "directoryMonitor failed to create its monitor of %s", context_.folders.sdk.c_str());
    return;
  }
  folderMonitor_ = std::move(monitor);
}

void AgentPluginHost::stopExternalPluginsDirectoryMonitor() { folderMonitor_.reset(); }

void AgentPluginHost::directoryMonitorCallback(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    GLUE_LOG(3, "FsMonitor: Change in %s", path.c_str());
    if (path.find(".DS_Store") != std::string::npos) continue;
    const std::filesystem::path package(path);
    const std::string text = package.filename().string();
    GUID guid;
    try {
      guid = GUID::FromString(text);
      if (guid.IsEmpty()) throw GUID::Exception("the empty GUID names no package");
    } catch (const GUID::Exception& e) {
      GLUE_LOG(0, "Caught exception trying to access user installer plugin with guid: %s.",
               ipc::quotedForLog(text).c_str());
      GLUE_LOG(0, "Exception report: %s", e.Report());
      continue;
    }
    if (const auto manifest = manifestOf(package)) {
      // A manifest that cannot be read names no application: nothing happens.
      const auto bundle = bundleOf(*manifest);
      if (!bundle) continue;
      removePluginNotificationRecordFor(*bundle);
      GLUE_LOG(2, "FsMonitor: Scan and add for plugin %s", text.c_str());
      manager_.ScanAndAddPlugin(guid, package.parent_path().string());
    } else {
      GLUE_LOG(2, "FsMonitor: Removing notif entry for %s", text.c_str());
      manager_.RemovePlugin(guid);
    }
    if (context_.notifications) context_.notifications->post(kUpdateBadgeOnUINotification, "", {});
  }
}

}  // namespace agent
