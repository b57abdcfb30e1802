/*
 * Marks a restored application profile as locked, and builds the question asked before the profile
 * of a plug-in's application is restored. Both methods take the empty path as all applications and
 * do nothing for it. prepare changes the caller's dictionary in place and sends nothing itself;
 * pluginRestoreConfirmation asks the agent and returns the text or nullopt.
 */
#include "Mac/PreferencePane/MousePages/ApplicationProfileDefaults.h"

#include <filesystem>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::mousepages {

void ApplicationProfileDefaults::prepare(plist::Dictionary& defaults, const std::string& path,
                                         const std::vector<std::string>& lockedKeys,
                                         const plist::Dictionary& workingCopy, const char* logTag) {
  if (path.empty()) {
    paneLog(logTag, 3, "Preparing default settings for all applications. Nothing extra to do.");
    return;
  }
  paneLog(logTag, 3, "Preparing default settings for profile: %s", path.c_str());
  plist::Dictionary aside;
  for (const std::string& key : lockedKeys) {
    const plist::Value* current = workingCopy.get(key);
    paneLog(logTag, 3, "-- backing up setting %s with value %s", key.c_str(),
            current ? current->describe().c_str() : "(none)");
    // What is put aside comes from the defaults; the working copy is read for the log alone. A
    // locked key that the defaults lack is left out of "lockedSettings".
    if (const plist::Value* value = defaults.get(key)) aside.set(key, *value);
  }
  defaults.set("lockedSettings", plist::Value(aside));
  defaults.set("pointAndScrollLockedState", plist::Value(true));
  defaults.set("pointAndScrollAppSpecificPreviouslyActivated", plist::Value(false));
}

std::optional<QString> ApplicationProfileDefaults::pluginRestoreConfirmation(
    const PaneResources& resources, const std::shared_ptr<QBDaemonProxy>& agent, const std::string& path) {
  if (path.empty() || !agent) return std::nullopt;
  if (!agent->getPluginInfoForApplicationPath(path)) return std::nullopt;
  // stem() drops the folders and the last extension: "/Applications/Editor.app" gives "Editor".
  const QString name = QString::fromStdString(std::filesystem::path(path).stem().string());
  return paneLocalizedString(resources, "RESTORE_MOUSE_PROFILE_DEFAULT_SETTINGS").arg(name);
}

}  // namespace prefpane::mousepages
