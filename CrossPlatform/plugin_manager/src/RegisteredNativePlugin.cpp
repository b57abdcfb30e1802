/*
 * Forwards device events straight to an in-process plug-in object, where the base class would
 * build a message and send it to a session. The base still holds the identity, the enabled flag
 * and the reported tool state, which the touch path reads back. The event methods here do not
 * consult the enabled flag: the object learns of it through Enable and receives events either way.
 */
#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"

RegisteredNativePlugin::RegisteredNativePlugin(PluginMessageSender& sender, host_clock::Clock clock,
                                               const GUID& pluginGUID, const GUID& sessionGUID,
                                               std::uint32_t processId, std::string executablePath,
                                               PluginManager::INativePlugin* nativePlugin)
    : RegisteredPlugin(sender, std::move(clock), pluginGUID, sessionGUID, processId, std::move(executablePath)),
      native_(nativePlugin) {
  // The shared_ptr member has taken ownership of the raw pointer, so the same pointer must not be
  // given to a second record or it would be deleted twice. The object gets its identity here,
  // before any event can reach it.
  if (native_) {
    native_->pluginGUID_ = pluginGUID;
    native_->sessionGUID_ = sessionGUID;
  }
}

void RegisteredNativePlugin::ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                                         PluginManager::ButtonState state) {
  if (native_) native_->ButtonEvent(modelId, unitId, taskName, state);
}

void RegisteredNativePlugin::TouchEvent(bool touched, std::uint32_t modelId, std::uint32_t unitId,
                                        const std::string& taskName) {
  if (!native_ || taskName != kChangeToolValueTask) return;
  // A touch arrives without a tool, so the tool and its option come from what was last stored in
  // the record.
  const std::string toolId = CurrentToolId();
  native_->TouchEvent(modelId, unitId, touched, toolId, CurrentToolOption(toolId));
}

void RegisteredNativePlugin::TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                                       std::int32_t delta, std::int32_t ratchetDelta, const std::string& toolId,
                                       const std::string& toolOption) {
  // The caller's tool and option are passed on as given, unlike in the base class, which uses its
  // own stored ones.
  if (native_) native_->TurnEvent(modelId, unitId, taskName, delta, ratchetDelta, toolId, toolOption);
}

void RegisteredNativePlugin::ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                                                 const std::string& taskName, PluginManager::GestureState state,
                                                 std::int32_t delta, bool) {
  if (native_) native_->ThumbwheelTurnEvent(modelId, unitId, featureId, taskName, state, delta);
}

void RegisteredNativePlugin::Activate(bool activate, std::uint32_t processId) {
  if (native_) native_->Activate(activate, processId);
}

void RegisteredNativePlugin::Enable(bool enabled) {
  if (native_) native_->Enable(enabled);
  // The base call keeps isEnabled and SendEnableMessage in step with what the object was just
  // told.
  RegisteredPlugin::Enable(enabled);
}

void RegisteredNativePlugin::ToolOptionUpdated(std::uint32_t modelId, std::uint32_t unitId, const std::string& toolId,
                                               const std::string& toolOption) {
  if (native_) native_->ToolOptionUpdated(modelId, unitId, toolId, toolOption);
}
