/*
 * Turns an installation request into failure results, posted one by one within the call.
 */
#include "Mac/Daemon/app/UnavailablePluginHost.h"

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Platform/ipc/LogText.h"
#include "Platform/ipc/NotificationCenter.h"

namespace agent {

void UnavailablePluginHost::installPlugins(const plist::Array& plugins) {
  installPluginsWithNotificationName(plugins, kNotificationPluginInstall);
}

void UnavailablePluginHost::installPluginsWithNotificationName(const plist::Array& plugins,
                                                               const std::string& notificationName) {
  for (const plist::Value& entry : plugins) {
    const plist::Dictionary* plugin = entry.asDict();
    // An entry that is not a dictionary still gets its result, with an empty GUID, so the number
    // of results matches the number of entries.
    const std::string guid = plugin ? plugin->getString("pluginGUID") : std::string();
    agentLog("PluginManager", 1, "no plug-in installer in this system: installing %s fails",
             ipc::quotedForLog(guid).c_str());
    plist::Dictionary result{{"PlugInGuid", guid}, {"PlugsetterResult", kInstallFailure}};
    // The model id is passed back as it came, and the key is left out when the request had none.
    if (plugin)
      if (const plist::Value* model = plugin->get("modelId")) result.set("modelId", *model);
    notifications_.post(notificationName, {}, result);
  }
}

}  // namespace agent
