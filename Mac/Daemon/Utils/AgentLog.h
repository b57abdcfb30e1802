#pragma once
// The agent's log: one line per event, with a tag and a level (0 error, 1 warning, 2 info,
// 3 debug, 4 verbose). Lines up to the configured level (2 unless CORV_LOG_LEVEL says
// otherwise) go to standard error, where a user running the agent in a terminal sees
// them; tests install a sink to read them. Safe from any thread.

#include <functional>
#include <string>

namespace agent {

void agentLog(const char* tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

void setAgentLogLevel(int level);
int agentLogLevel();

// Receives every line (whatever the level) instead of standard error; empty restores it.
using AgentLogSink = std::function<void(const std::string& tag, int level, const std::string& line)>;
void setAgentLogSink(AgentLogSink sink);

// Sends the trace lines of the common additions and the settings store, and the lines
// of the platform layers (HID, input, the others' common log), to this log.
void connectLibraryTracesToAgentLog();

}  // namespace agent

#define APP_LOG(level, ...) ::agent::agentLog("Application", level, __VA_ARGS__)
