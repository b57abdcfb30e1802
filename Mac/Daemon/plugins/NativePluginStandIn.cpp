/*
 * Takes the host's device events and writes each as one log line. Every handler reduces its event
 * to a short text and passes it to note, which adds the kind and the plug-in's GUID. No handler
 * changes state or reports anything back to the host.
 */
#include "Mac/Daemon/plugins/NativePluginStandIn.h"

#include "Mac/Daemon/app/AgentLog.h"

namespace agent {

// The event text is an argument and not the format, so a percent sign in a task id is printed as
// it stands. The temporary GUID string lives until the call has returned.
void NativePluginStandIn::note(const std::string& event) const {
  agentLog("YMApplicationDelegate+PluginManager", 3, "-- %s plug-in %s: %s (not served in this build)", kind_.c_str(),
           pluginGUID_.ToString().c_str(), event.c_str());
}

void NativePluginStandIn::ButtonEvent(std::uint32_t, std::uint32_t, const std::string& taskId,
                                      PluginManager::ButtonState state) {
  // The state is logged as its number in the enum.
  note("button " + taskId + " state " + std::to_string(static_cast<int>(state)));
}

void NativePluginStandIn::TouchEvent(std::uint32_t, std::uint32_t, bool touching, const std::string&,
                                     const std::string&) {
  note(touching ? "touch" : "lift");
}

void NativePluginStandIn::TurnEvent(std::uint32_t, std::uint32_t, const std::string& taskId, std::int32_t delta,
                                    std::int32_t, const std::string&, const std::string&) {
  // Only the delta is logged; the ratchet delta, the tool and the ids of the device are left out.
  note("turn " + taskId + " by " + std::to_string(delta));
}

void NativePluginStandIn::ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string& taskId,
                                              PluginManager::GestureState, std::int32_t delta) {
  note("thumbwheel " + taskId + " by " + std::to_string(delta));
}

void NativePluginStandIn::ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string& toolId,
                                            const std::string& toolOption) {
  note("tool option " + toolId + "/" + toolOption);
}

}  // namespace agent
