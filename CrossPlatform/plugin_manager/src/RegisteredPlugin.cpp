/*
 * Turns device events and state changes into JSON messages for one session, and remembers the tool
 * state that turn messages need. The four device events are dropped while the record is disabled;
 * activation and enabling messages go out regardless. Enable only stores the flag, so telling the
 * plug-in takes a separate SendEnableMessage afterwards.
 */
#include "CrossPlatform/plugin_manager/src/RegisteredPlugin.h"

#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"

#include <stdexcept>

using plugin_log::kUntagged;

RegisteredPlugin::RegisteredPlugin(PluginMessageSender& sender, host_clock::Clock clock, const GUID& pluginGUID,
                                   const GUID& sessionGUID, std::uint32_t processId, std::string executablePath)
    : sender_(sender), clock_(std::move(clock)), pluginGUID_(pluginGUID), sessionGUID_(sessionGUID),
      processId_(processId), executablePath_(std::move(executablePath)) {
  // Checked once here because the button, turn and thumbwheel events call the clock without
  // testing it.
  if (!clock_) throw std::invalid_argument("a registered plug-in needs the host's clock");
}

RegisteredPlugin::~RegisteredPlugin() {
  PLUGIN_LOG(kUntagged, 3, "Registered plugin being destroyed for %s \n", executablePath_.c_str());
}

void RegisteredPlugin::Send(const std::string& text) const {
  sender_.SendMessageToPlugin(sessionGUID_, text);
}

void RegisteredPlugin::ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                                   PluginManager::ButtonState state) {
  if (enabled_) Send(ControlIdClickMessage(modelId, unitId, taskName, state, clock_()).ToJSON());
}

void RegisteredPlugin::TouchEvent(bool touched, std::uint32_t modelId, std::uint32_t unitId, const std::string&) {
  // Touch messages carry no time stamp, and the task name is ignored: every touch is sent,
  // whatever task it belongs to.
  if (enabled_) Send(VantorTouchMessage(modelId, unitId, touched).ToJSON());
}

void RegisteredPlugin::TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskName,
                                 std::int32_t delta, std::int32_t ratchetDelta, const std::string&,
                                 const std::string&) {
  if (!enabled_) return;
  // The tool and option passed in are ignored in favour of those the plug-in itself reported, so
  // SetCurrentToolId and the option setters must have run before a turn can carry them.
  Send(VantorTurnMessage(modelId, unitId, taskName, currentToolId_, CurrentToolOption(currentToolId_), delta,
                         ratchetDelta, clock_())
           .ToJSON());
}

void RegisteredPlugin::ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                                           const std::string& taskName, PluginManager::GestureState state,
                                           std::int32_t delta, bool ratchet) {
  if (!enabled_) return;
  Send(ThumbwheelTurnMessage(modelId, unitId, featureId, taskName, delta, state, ratchet, clock_()).ToJSON());
}

void RegisteredPlugin::Activate(bool activate, std::uint32_t) {
  // Not gated by the enabled flag, so a disabled plug-in still hears about activation.
  Send(PluginActivationMessage(activate, sessionGUID_).ToJSON());
}

void RegisteredPlugin::Enable(bool enabled) {
  PLUGIN_LOG(kUntagged, 3, "Enabling registered plugin: %s enabled: %s", executablePath_.c_str(),
             enabled ? "YES" : "NO");
  enabled_ = enabled;
}

void RegisteredPlugin::SendEnableMessage() { Send(PluginEnablingMessage(enabled_).ToJSON()); }

void RegisteredPlugin::SetCurrentToolId(const std::string& toolId) {
  currentToolId_ = toolId;
  PLUGIN_LOG(kUntagged, 3, "Setting toolId = %s (toolOption: %s)", toolId.c_str(), toolOptions_[toolId].c_str());
}

void RegisteredPlugin::SetCurrentToolOption(const std::string& option) {
  PLUGIN_LOG(kUntagged, 3, "Setting toolOption: %s for toolId: %s", option.c_str(), currentToolId_.c_str());
  // Options are filed per tool, so the current tool must be set first or the option lands under
  // the previous one. After tool "a" gets option "x" and the current tool becomes "b",
  // CurrentToolOption("a") still gives "x".
  toolOptions_[currentToolId_] = option;
}

void RegisteredPlugin::SetToolOption(const std::string& toolId, const std::string& option) {
  PLUGIN_LOG(kUntagged, 3, "Setting toolId: %s and toolOption: %s", toolId.c_str(), option.c_str());
  toolOptions_[toolId] = option;
}

std::string RegisteredPlugin::CurrentToolOption(const std::string& toolId) const {
  // Uses find because operator[] would insert an entry and is not available in a const method.
  const auto found = toolOptions_.find(toolId);
  return found == toolOptions_.end() ? std::string() : found->second;
}
