#pragma once
// The registration of a plug-in that lives inside the agent: events go to its object
// instead of a connection. The record owns the object (which may be null: then every
// event is ignored).

#include <memory>

#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"

class RegisteredNativePlugin : public RegisteredPlugin {
 public:
  // The task name whose dial touches reach a native plug-in.
  static constexpr const char* kChangeToolValueTask = "changetoolvalue";

  RegisteredNativePlugin(PluginMessageSender& sender, host_clock::Clock clock, const GUID& pluginGUID,
                         const GUID& sessionGUID, std::uint32_t processId, std::string executablePath,
                         PluginManager::INativePlugin* nativePlugin);

  void ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                   PluginManager::ButtonState state) override;
  void TouchEvent(bool touched, std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName) override;
  void TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName, std::int32_t delta,
                 std::int32_t ratchetDelta, const std::string& toolId, const std::string& toolOption) override;
  void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                           const std::string& taskName, PluginManager::GestureState state, std::int32_t delta,
                           bool ratchet) override;
  void Activate(bool activate, std::uint32_t processId) override;
  void Enable(bool enabled) override;
  virtual void ToolOptionUpdated(std::uint32_t modelId, std::uint32_t unitId, const std::string& toolId,
                                 const std::string& toolOption);

  PluginManager::INativePlugin* NativePlugin() const { return native_.get(); }

 private:
  std::shared_ptr<PluginManager::INativePlugin> native_;
};
