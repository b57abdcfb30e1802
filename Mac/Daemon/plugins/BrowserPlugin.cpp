#include "Mac/Daemon/plugins/BrowserPlugin.h"

#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"

namespace agent {

BrowserPlugin::BrowserPlugin(const GUID& pluginGUID, const BrowserPluginImplementationFactory& classes,
                             BrowserPluginServices services, ActionInjector& keys)
    : implementation_(classes.newBrowserPluginImplementation(pluginGUID.ToString(), std::move(services), keys)) {}

BrowserPlugin::~BrowserPlugin() = default;

void BrowserPlugin::Subscribe(Events* events) {
  INativePlugin::Subscribe(events);
  if (implementation_) implementation_->setEvents(events);
}

void BrowserPlugin::ButtonEvent(std::uint32_t, std::uint32_t, const std::string&, PluginManager::ButtonState) {}

void BrowserPlugin::TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching,
                               const std::string& currentToolId, const std::string& currentToolOption) {
  if (implementation_)
    implementation_->touchEventForModelIdUnitIdStartToolIdToolOption(modelId, unitId, touching, currentToolId,
                                                                     currentToolOption);
}

void BrowserPlugin::TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string&, std::int32_t delta,
                              std::int32_t ratchetDelta, const std::string&, const std::string&) {
  if (implementation_) implementation_->turnEventForModelIdUnitIdSlotRatchet(modelId, unitId, delta, ratchetDelta);
}

void BrowserPlugin::ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string&,
                                        PluginManager::GestureState, std::int32_t) {}

void BrowserPlugin::ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string&, const std::string&) {}

}  // namespace agent
