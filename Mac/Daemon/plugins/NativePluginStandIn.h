#pragma once
// The plug-in object the agent registers for an application served inside the agent
// (browsers, the injection applications, Lightroom) until those plug-ins are built: the
// host treats it as a registered native plug-in; the device events it is handed are only
// logged, at detail level, with the kind of plug-in it stands for.

#include <string>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace agent {

class NativePluginStandIn : public PluginManager::INativePlugin {
 public:
  explicit NativePluginStandIn(std::string kind) : kind_(std::move(kind)) {}

  void ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                   PluginManager::ButtonState state) override;
  void TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching, const std::string& currentToolId,
                  const std::string& currentToolOption) override;
  void TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId, std::int32_t delta,
                 std::int32_t ratchetDelta, const std::string& currentToolId,
                 const std::string& currentToolOption) override;
  void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                           const std::string& taskId, PluginManager::GestureState state, std::int32_t delta) override;
  void ToolOptionUpdated(std::uint32_t modelId, std::uint32_t unitId, const std::string& toolId,
                         const std::string& toolOption) override;

  const std::string& kind() const { return kind_; }

 private:
  void note(const std::string& event) const;
  std::string kind_;
};

}  // namespace agent
