// Installing plug-ins: the installer's run (or a stand-in result for a plug-in that needs
// none), each result turned into the plug-in's application profiles on the matching device,
// the settings window asked to offer installation, and the profiles of plug-ins that are
// not white-listed removed when developer mode goes off.

#include <filesystem>
#include <stdexcept>

#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/plugins/AgentPluginHost.h"
#include "Mac/Daemon/plugins/PluginHostTables.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

#define GLUE_LOG(level, ...) ::agent::agentLog(kPluginHostLogTag, level, __VA_ARGS__)

constexpr int kDialFeature = 0x4600;

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

bool AgentPluginHost::isNativeNoInstallNeededPlugin(const std::string& guid) {
  return plugin_host_tables::isNativeNoInstallNeededPlugin(guid);
}

// The agent's own list decides, never the request's "whitelisted": the list holds the
// hosted plug-ins and the plug-ins inside the agent.
bool AgentPluginHost::isAgentWhiteListed(const std::string& guid) {
  std::string text = guid;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto& list = plugin_profile_lists::pluginWhiteList();
  return std::find(list.begin(), list.end(), text) != list.end() || isNativeNoInstallNeededPlugin(text);
}

void AgentPluginHost::installPlugins(const plist::Array& plugins) {
  installPluginsWithNotificationName(plugins, kNotificationPluginInstall);
}

void AgentPluginHost::installPluginsWithNotificationName(const plist::Array& plugins,
                                                         const std::string& notificationName) {
  GLUE_LOG(2, "plugin list: %s", plist::Value(plugins).describe().c_str());
  std::vector<std::string> guids;
  std::uint32_t firstModelId = 0;
  for (const plist::Value& entry : plugins) {
    const plist::Dictionary* plugin = entry.asDict();
    if (!plugin) continue;
    const std::string guid = plugin->getString("pluginGUID");
    bool install = isAgentWhiteListed(guid) && !isNativeNoInstallNeededPlugin(guid);
    if (plugin_host_tables::kLightroomPluginGUID == guid) {
      GLUE_LOG(2, "Lightroom plugin is not a real native plugin");
      install = true;
    }
    if (!install) {
      fakePluginInstall(*plugin);
      continue;
    }
    guids.push_back(guid);
    const auto modelId = static_cast<std::uint32_t>(plugin->getInteger("modelId"));
    if (firstModelId == 0) {
      firstModelId = modelId;
    } else if (modelId != firstModelId) {
      GLUE_LOG(0, "NOT ALLOWED: Multiple different model ids passed for a single plugins installation session.");
      GLUE_LOG(0, "-- first model id passed was: 0x%x, and here 0x%x was passed.", firstModelId, modelId);
    }
  }
  if (!guids.empty()) {
    std::string line;
    for (const std::string& word : bridge_.commandLine(guids, firstModelId, notificationName))
      line += (line.empty() ? "" : " ") + ipc::quotedForLog(word);
    GLUE_LOG(2, "launch plugin installer: %s", line.c_str());
    bridge_.install(guids, firstModelId, notificationName);
  }
  GLUE_LOG(3, "done");
}

void AgentPluginHost::fakePluginInstall(const plist::Dictionary& plugin) {
  const std::string guid = plugin.getString("pluginGUID");
  GLUE_LOG(2, "guid: %s", ipc::quotedForLog(guid).c_str());
  // A plug-in off the agent's list is taken only in developer mode (its profile goes when
  // developer mode goes); otherwise its installation fails.
  const bool accepted = isAgentWhiteListed(guid) || developerModeSetting();
  if (!accepted)
    GLUE_LOG(1, "-- %s is not white-listed and developer mode is off: not installed",
             ipc::quotedForLog(guid).c_str());
  plist::Dictionary result{{"PlugInGuid", guid}, {"PlugsetterResult", accepted ? 0 : -1}};
  if (const plist::Value* model = plugin.get("modelId")) result.set("modelId", *model);
  // Always under the installation's own name, whatever name the caller asked for.
  pendingTimers_.push_back(
      context_.loop->addTimer(context_.fakeInstallDelay, [this, alive = std::weak_ptr<bool>(alive_), result] {
        if (alive.expired()) return;
        postInstallResult(kNotificationPluginInstall, result);
        pluginInstallerNotification(result);
      }));
  std::erase_if(pendingTimers_, [](const runloop::SourceRef& timer) { return !timer || !timer->active(); });
}

void AgentPluginHost::installerResult(const std::string& name, const plist::Dictionary& userInfo) {
  postInstallResult(name, userInfo);
  // The agent acts on results under the installation's own name; a restore's name is the
  // restore's to act on.
  if (name == kNotificationPluginInstall) pluginInstallerNotification(userInfo);
}

void AgentPluginHost::postInstallResult(const std::string& name, const plist::Dictionary& userInfo) {
  if (!context_.notifications) return;
  try {
    context_.notifications->post(name, "", userInfo);
  } catch (const std::invalid_argument& e) {
    // A line of the installer's that the bus cannot carry: the result still counts here.
    GLUE_LOG(0, "-- an installation result could not be posted: %s", e.what());
  }
}

void AgentPluginHost::pluginInstallerNotificationFromBus(const plist::Dictionary& userInfo) {
  GLUE_LOG(3, "-- an installation notification on the bus (%s): results count only from the installer this agent "
              "started",
           ipc::quotedForLog(userInfo.getString("PlugInGuid")).c_str());
}

void AgentPluginHost::pluginInstallerNotification(const plist::Dictionary& userInfo) {
  GLUE_LOG(2, "pluginInstallerNotification: %s", plist::Value(userInfo).describe().c_str());
  if (!userInfo.contains("modelId")) return;
  const std::string text = userInfo.getString("PlugInGuid");
  GUID guid;
  try {
    guid = GUID::FromString(text);
  } catch (const GUID::Exception& e) {
    GLUE_LOG(0, "Caught exception trying to check whether plugin %s is whitelisted.", ipc::quotedForLog(text).c_str());
    GLUE_LOG(0, "Exception report: %s", e.Report());
    return;
  }
  const bool whiteListed = isAgentWhiteListed(text);
  if (userInfo.getInteger("PlugsetterResult", -1) != 0) return;
  const auto modelId = static_cast<std::uint32_t>(userInfo.getInteger("modelId"));
  const auto devices =
      context_.devices->matching([modelId](QBDravikDevice& device) { return device.modelId() == modelId; });
  if (devices.empty()) {
    GLUE_LOG(1, "-- No paired dravik device with plugin support found.");
    return;
  }
  const std::string guidText = guid.ToString();
  std::optional<std::string> path;
  if (plugin_host_tables::profileImplementationsForModel(modelId))
    path = createProfileForGuid(guidText, *devices.front(),
                                plist::Dictionary{{"whitelisted", whiteListed}, {"pluginGUID", guidText}});
  ensurePluginManagerStartWithExecutablePath(guidText, path);
  manager_.EnablePlugin(guid, true);
}

std::optional<std::string> AgentPluginHost::createProfileForGuid(const std::string& guidText, QBDravikDevice& device,
                                                                 const plist::Dictionary& attributes) {
  std::optional<std::string> added;
  const auto implementations = plugin_host_tables::profileImplementationsForModel(device.modelId());
  try {
    const GUID guid = GUID::FromString(guidText);
    for (int index = 0;; ++index) {
      std::string path, name;
      if (!manager_.GetPluginProfileInfo(guid, index, path, name)) break;
      if (!exists(path)) {
        GLUE_LOG(1, "Application path %s not found. Continuing looking for other potential paths...", path.c_str());
        continue;
      }
      GLUE_LOG(2, "Creating profile for GUID: %s and application path: %s", guidText.c_str(), path.c_str());
      const std::string icon = (std::filesystem::path(manager_.PluginGalleryPath(guid)) /
                                (std::filesystem::path(path).stem().string() + ".icns"))
                                   .string();
      const std::string bundleId =
          context_.bundleIdentifierOf ? context_.bundleIdentifierOf(path).value_or("") : std::string();
      if (device.addProfileWithNameWithBundleIdWithAppPathWithIconPathWithAttribs(name, bundleId, path, icon,
                                                                                  &attributes)) {
        GLUE_LOG(2, "Successfully added profile: %s", path.c_str());
        for (int feature : implementations.value_or(std::vector<int>{}))
          if (auto* implementation = device.getFeatureImplementationForFeatureID(feature))
            implementation->updateProfileSettingsForPluginWithAppPath(guidText, path);
        added = path;
      } else {
        GLUE_LOG(1,
                 "Could not add profile: %s. Most likely the profile already exists. This is okay (some apps may "
                 "have multiple versions).",
                 path.c_str());
      }
    }
  } catch (const std::exception& e) {
    GLUE_LOG(0, "Caught exception trying to get plugin profile info for plugin: %s",
             ipc::quotedForLog(guidText).c_str());
    GLUE_LOG(0, "Exception report: %s", e.what());
  }
  device.preventUniqueProfileNames();
  device.registerNativePlugins();
  return added;
}

void AgentPluginHost::removeNonWhiteListedMirellePlugins() {
  const auto dials = context_.devices->matching(
      [](QBDravikDevice& device) { return device.getFeatureImplementationForFeatureID(kDialFeature) != nullptr; });
  if (dials.empty()) {
    GLUE_LOG(1, "-- No paired dravik device with 0x4600 support found.");
    return;
  }
  const auto& device = dials.front();
  const auto settings =
      settings_.accessSettingsByDevicePidUnitId(device->modelId(), device->unitId());
  const plist::Dictionary* profiles = settings ? settings->getDict("profiles") : nullptr;
  const plist::Dictionary* data = profiles ? profiles->getDict("profileData") : nullptr;
  if (!data) return;
  const plist::Dictionary snapshot = *data;
  for (const auto& entry : snapshot) {
    const plist::Dictionary* profile = entry.value.asDict();
    const plist::Value* whiteListed = profile ? profile->get("whitelisted") : nullptr;
    if (whiteListed && !whiteListed->readBool().value_or(false)) device->removeProfileWithAppPath(entry.key);
  }
}

void AgentPluginHost::requestInstallPlugins() {
  if (context_.settingsWindowRunning && context_.settingsWindowRunning()) {
    if (!context_.activateSettingsWindow || !context_.activateSettingsWindow())
      GLUE_LOG(1, "-- the running settings window could not be brought forward");
    if (context_.notifications) context_.notifications->post(kPluginRequestInstallNotification, "", {});
    GLUE_LOG(2, "Posted pluginInstallNotification to already running UI");
    return;
  }
  if (!context_.launchSettingsWindow || !context_.launchSettingsWindow({"--pluginInstall"}))
    GLUE_LOG(1, "-- the settings window could not be started for the plug-in installation");
}

}  // namespace agent
