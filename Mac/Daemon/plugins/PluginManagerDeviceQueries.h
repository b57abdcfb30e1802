#pragma once
// The device objects' questions to the plug-in host, answered by the host's facade: which
// installed plug-in serves an application, its profiles, manifest values and task names,
// and the foreground and profile switches the devices report. What the facade does not
// find comes back as none.

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/features/QBPluginHost.h"

namespace agent {

class PluginManagerDeviceQueries : public QBPluginHost {
 public:
  explicit PluginManagerDeviceQueries(PluginManager& manager) : manager_(manager) {}

  std::optional<PluginInfo> HasPluginWithExecutablePath(const std::string& path) override;
  bool HasRegisteredPluginWithExecutablePath(const std::string& path) override;
  int GetProfileApplicationPathCount(const std::string& guid) override;
  std::optional<ProfileInfo> GetPluginProfileInfo(const std::string& guid, int index) override;
  std::optional<std::int64_t> ManifestIntValue(const std::string& manifest, std::uint32_t modelId,
                                               const std::string& guid,
                                               const std::vector<std::string>& keyPath) override;
  std::string TaskNameForTaskId(const std::string& guid, std::uint32_t modelId, int taskId) override;
  void ProfilesEnabled(bool enabled) override { manager_.ProfilesEnabled(enabled); }
  void ApplicationDidGoToForeground(const std::string& path, std::uint32_t pid) override {
    manager_.ApplicationDidGoToForeground(path, pid);
  }
  // The device events the host forwards to the foreground application's plug-in.
  void Feature4600Event(std::uint32_t modelId, std::uint32_t unitId, const VantorEventData& event) override;
  void Feature2150Event(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                        const Event2150Info& event) override;
  void Feature1b04Event(std::uint32_t modelId, std::uint32_t unitId, int state, const std::string& taskName) override;
  void DeviceDisconnected(std::uint32_t modelId, std::uint32_t unitId) override {
    manager_.DeviceDisconnected(modelId, unitId);
  }
  std::shared_ptr<IVaridivo> varidivo() override { return manager_.getVaridivo(); }

 private:
  PluginManager& manager_;
};

}  // namespace agent
