#include "Mac/Daemon/plugins/PluginManagerEventHandlerProxy.h"

#include <exception>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/plugins/PluginHostTables.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

constexpr const char* kTag = "YMApplicationDelegate+PluginManager";

// Runs a delegate call; what it raises is logged and the neutral answer stays.
template <class Call>
void guarded(const char* what, Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    agentLog(kTag, 0, "Exception caught during %s: %s", what, e.what());
  }
}

}  // namespace

void PluginManagerEventHandlerProxy::PluginRegistered(const std::string& applicationPath, std::uint32_t processId,
                                                      const GUID& pluginGUID, bool& enable) {
  enable = false;
  PluginManagerDelegate* delegate = delegate_.load();
  if (!delegate) return;
  guarded("registraion of plugin", [&] {
    enable = delegate->PluginRegisteredWithApplicationPath(applicationPath, processId, pluginGUID);
  });
}

void PluginManagerEventHandlerProxy::SetRatchetMode(bool ratchet) {
  if (PluginManagerDelegate* delegate = delegate_.load()) guarded("the ratchet mode", [&] { delegate->SetRatchetMode(ratchet); });
}

std::string PluginManagerEventHandlerProxy::TaskIdForEventAndApplication(std::uint32_t modelId, std::uint32_t unitId,
                                                                         VantorEvent event,
                                                                         const std::string& applicationPath) {
  std::string task;
  if (PluginManagerDelegate* delegate = delegate_.load())
    guarded("the dial task look-up", [&] {
      task = delegate->TaskIdForModelIdUnitIdEventForApplication(modelId, unitId, static_cast<int>(event),
                                                                  applicationPath);
    });
  return task;
}

void PluginManagerEventHandlerProxy::ExecuteTask(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId,
                                                 VantorEvent event, VantorGestureState state, std::int32_t slot,
                                                 std::int32_t ratchet, bool /*further*/) {
  PluginManagerDelegate* delegate = delegate_.load();
  if (!delegate) return;
  guarded("a dial task", [&] {
    delegate->ExecuteTaskForModelIdUnitIdTaskIdVantorEventGestureStateSlotRatchet(
        modelId, unitId, taskId, static_cast<int>(event), static_cast<int>(state), slot, ratchet);
  });
}

void PluginManagerEventHandlerProxy::ExecuteTask(const GUID& pluginGUID, const std::string& taskName) {
  if (PluginManagerDelegate* delegate = delegate_.load()) guarded("a plug-in task", [&] { delegate->ExecuteTaskNameForPluginGUID(taskName, pluginGUID); });
}

std::vector<PluginManager::EventHandler::ToolOptionEnabled> PluginManagerEventHandlerProxy::ToolOptionsEnabledArray(
    std::uint32_t modelId, std::uint32_t unitId, const std::string& applicationPath, const std::string& toolName) {
  std::vector<ToolOptionEnabled> options;
  if (PluginManagerDelegate* delegate = delegate_.load())
    guarded("the tool options", [&] {
      options = delegate->ToolOptionsEnabledArrayForModelIdUnitIdApplicationPathToolName(modelId, unitId,
                                                                                          applicationPath, toolName);
    });
  return options;
}

void PluginManagerEventHandlerProxy::SetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) {
  flags.clear();
  if (PluginManagerDelegate* delegate = delegate_.load()) guarded("the plug-in flags", [&] { flags = delegate->pluginFlags(pluginGUID); });
}

void PluginManagerEventHandlerProxy::GenericPluginResponse(GUID, GUID, std::string name, std::string message,
                                                           std::string) {
  if (name == plugin_host_tables::kBrushUpdateMessageName) {
    if (PluginManagerDelegate* delegate = delegate_.load()) guarded("the brush size change", [&] { delegate->handleBrushSizeChange(); });
    return;
  }
  agentLog(kTag, 3, "-- generic plug-in response %s: %s", ipc::quotedForLog(name).c_str(),
           ipc::quotedForLog(message).c_str());
}

}  // namespace agent
