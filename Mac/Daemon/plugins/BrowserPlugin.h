#pragma once
// The native plug-in the agent registers for a browser: the host's events go to the
// browser's implementation, chosen by the plug-in GUID.

#include <memory>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

namespace agent {

class BrowserPluginImplementationFactory;

class BrowserPlugin : public PluginManager::INativePlugin {
 public:
  // The implementation is made from the class `classes` holds for the GUID; without one (an
  // unknown GUID) every event is ignored. The implementation's keys go through `keys`, which
  // must outlive the plug-in.
  BrowserPlugin(const GUID& pluginGUID, const BrowserPluginImplementationFactory& classes,
                BrowserPluginServices services, ActionInjector& keys);
  ~BrowserPlugin() override;

  void Subscribe(Events* events) override;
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

  BrowserPluginImplementation* implementation() const { return implementation_.get(); }

 private:
  std::unique_ptr<BrowserPluginImplementation> implementation_;
};

}  // namespace agent
