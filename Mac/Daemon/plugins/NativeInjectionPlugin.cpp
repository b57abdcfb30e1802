/*
 * Forwards the host's touch and turn events to the implementation object it owns, which decides
 * what is reported back. That object gets its GUID at construction, and the session GUID and
 * events sink when the host supplies them. Button, thumbwheel and option events are accepted and
 * dropped.
 */
#include "Mac/Daemon/plugins/NativeInjectionPlugin.h"

#include "Mac/Daemon/plugins/InjectionPluginImplementationFactory.h"

namespace agent {

NativeInjectionPlugin::NativeInjectionPlugin(const GUID& pluginGUID,
                                             const InjectionPluginImplementationFactory& classes)
    : implementation_(classes.newInjectionPluginImplementation(pluginGUID.ToString())) {}

NativeInjectionPlugin::~NativeInjectionPlugin() = default;

void NativeInjectionPlugin::SetSessionGUID(const GUID& sessionGUID) { implementation_->setSessionGUID(sessionGUID); }

// The sink is handed to both the base class and the implementation, because the implementation
// reports through its own pointer and stays silent while that is null.
void NativeInjectionPlugin::Subscribe(Events* events) {
  INativePlugin::Subscribe(events);
  implementation_->setEvents(events);
}

void NativeInjectionPlugin::ButtonEvent(std::uint32_t, std::uint32_t, const std::string&, PluginManager::ButtonState) {}

void NativeInjectionPlugin::TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching,
                                       const std::string& currentToolId, const std::string& currentToolOption) {
  implementation_->touchEventForModelIdUnitIdStartToolIdToolOption(modelId, unitId, touching, currentToolId,
                                                                   currentToolOption);
}

void NativeInjectionPlugin::TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string&,
                                      std::int32_t delta, std::int32_t ratchetDelta, const std::string& currentToolId,
                                      const std::string& currentToolOption) {
  // One turn makes two calls: the first records the model id, the second sends the option update.
  // A turn of 3 with the option "size" reaches the host as one update of "size" for the tool
  // "nothing"; neither the amount nor the task id is part of it.
  implementation_->turnEventForModelIdUnitIdSlotRatchetToolIdToolOption(modelId, unitId, delta, ratchetDelta,
                                                                        currentToolId, currentToolOption);
  implementation_->toolUpdateForModelIdUnitIdToolIdToolOptionToolOptionValue(modelId, unitId, currentToolId,
                                                                             currentToolOption, "0");
}

void NativeInjectionPlugin::ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string&,
                                                PluginManager::GestureState, std::int32_t) {}

// An option update coming from the host is not sent back as an event.
void NativeInjectionPlugin::ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string&, const std::string&) {}

}  // namespace agent
