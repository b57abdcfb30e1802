#pragma once
// The agent's implementation of the host's callbacks: each operation turns its texts and
// GUIDs into the agent's terms and asks the delegate (the agent's plug-in host), which
// answers the same way. Without a delegate (after the host's teardown) every answer is
// the neutral one: not enabled, no task, no options, no flags. Nothing a callback raises
// reaches the host.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace agent {

class PluginManagerDelegate {
 public:
  virtual ~PluginManagerDelegate() = default;
  virtual bool PluginRegisteredWithApplicationPath(const std::string& path, std::uint32_t pid, const GUID& guid) = 0;
  virtual void SetRatchetMode(bool ratchet) = 0;
  virtual std::string TaskIdForModelIdUnitIdEventForApplication(std::uint32_t modelId, std::uint32_t unitId, int event,
                                                                const std::string& path) = 0;
  virtual void ExecuteTaskForModelIdUnitIdTaskIdVantorEventGestureStateSlotRatchet(
      std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId, int event, int gestureState,
      std::int32_t slot, std::int32_t ratchet) = 0;
  virtual void ExecuteTaskNameForPluginGUID(const std::string& taskName, const GUID& guid) = 0;
  virtual void handleBrushSizeChange() = 0;
  virtual std::vector<PluginManager::EventHandler::ToolOptionEnabled>
  ToolOptionsEnabledArrayForModelIdUnitIdApplicationPathToolName(std::uint32_t modelId, std::uint32_t unitId,
                                                                 const std::string& path,
                                                                 const std::string& toolName) = 0;
  // The plug-in's flags: those of the flags file, and "developer_mode" in developer mode.
  virtual std::vector<std::string> pluginFlags(const GUID& guid) = 0;
};

class PluginManagerEventHandlerProxy : public PluginManager::EventHandler {
 public:
  explicit PluginManagerEventHandlerProxy(PluginManagerDelegate* delegate) : delegate_(delegate) {}
  // From now on every callback gets the neutral answer.
  void detach() { delegate_.store(nullptr); }

  void PluginRegistered(const std::string& applicationPath, std::uint32_t processId, const GUID& pluginGUID,
                        bool& enable) override;
  void PluginUnregistered(const std::string&, std::uint32_t, const GUID&) override {}
  void PluginConnectionLost(const std::string&, std::uint32_t, const GUID&) override {}
  void DivertKey(std::int32_t, bool) override {}
  void SetRatchetMode(bool ratchet) override;
  std::string TaskIdForEventAndApplication(std::uint32_t modelId, std::uint32_t unitId, VantorEvent event,
                                           const std::string& applicationPath) override;
  void ExecuteTask(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t taskId, VantorEvent event,
                   VantorGestureState state, std::int32_t slot, std::int32_t ratchet, bool further) override;
  void ExecuteTask(const GUID& pluginGUID, const std::string& taskName) override;
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(std::uint32_t modelId, std::uint32_t unitId,
                                                         const std::string& applicationPath,
                                                         const std::string& toolName) override;
  void SetPluginFlags(const GUID& pluginGUID, std::vector<std::string>& flags) override;
  void GenericPluginResponse(GUID pluginGUID, GUID sessionGUID, std::string name, std::string message,
                             std::string extra) override;

 private:
  // Read on the host's threads too (generic responses come on its server thread).
  std::atomic<PluginManagerDelegate*> delegate_;
};

}  // namespace agent
