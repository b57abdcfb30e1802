/*
 * Declares the adapter between the host's plug-in interface and an injection implementation. The
 * host drives it through the overrides, and the adapter keeps no state of its own beyond the
 * implementation it owns.
 */
#pragma once
// The native plug-in the agent registers for an application served by injection: the
// host's events go to its InjectionPluginImplementation.

#include <memory>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/plugins/InjectionPluginImplementation.h"

namespace agent {

// A forward declaration is enough, since the constructor only takes a reference; the source file
// includes the full class.
class InjectionPluginImplementationFactory;

class NativeInjectionPlugin : public PluginManager::INativePlugin {
 public:
  // The implementation is the one `classes` makes for the GUID.
  NativeInjectionPlugin(const GUID& pluginGUID, const InjectionPluginImplementationFactory& classes);
  ~NativeInjectionPlugin() override;

  void SetSessionGUID(const GUID& sessionGUID) override;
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

  // Gives changeable access even through a const plug-in; the reference is valid only as long as
  // the plug-in lives.
  InjectionPluginImplementation& implementation() const { return *implementation_; }

 private:
  // Set once in the constructor and never replaced, which is why the overrides use it without a
  // null check.
  std::unique_ptr<InjectionPluginImplementation> implementation_;
};

}  // namespace agent
