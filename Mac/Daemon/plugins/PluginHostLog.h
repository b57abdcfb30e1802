#pragma once
// The plug-in host's lines in the agent's log, as the agent's own are: under the host's log
// name "XLogPluginManager", each line led by the host's tag ("PluginManager: ..."). Its
// informative lines are details of the agent's own, one level further down, as the
// libraries' are: a trace of every frame reaches the log only at the agent's most verbose
// level.

namespace agent {

inline constexpr const char* kPluginHostLogName = "XLogPluginManager";

// Sends the host's lines to the agent's log from now on (the agent at its start).
void connectPluginHostLogToAgentLog();

}  // namespace agent
