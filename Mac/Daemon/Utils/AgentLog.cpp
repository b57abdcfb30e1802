#include "Mac/Daemon/Utils/AgentLog.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Driver/Log.h"
#include "Platform/hid/Log.h"
#include "Platform/input/Log.h"
#include "Platform/ipc/LogFormat.h"
#include "Platform/log/LineCause.h"
#include "Platform/log/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace agent {
namespace {

int initialLevel() {
  if (const char* text = std::getenv("CORV_LOG_LEVEL"); text && *text) return std::atoi(text);
  return 2;
}

std::atomic<int> gLevel{initialLevel()};
std::mutex gSinkMutex;
AgentLogSink gSink;
std::atomic<bool> gHasSink{false};

}  // namespace

void setAgentLogLevel(int level) { gLevel = level; }
int agentLogLevel() { return gLevel; }

void setAgentLogSink(AgentLogSink sink) {
  std::lock_guard lock(gSinkMutex);
  gHasSink = static_cast<bool>(sink);
  gSink = std::move(sink);
}

namespace {

// Writes a line admitted (ended with what the limit adds) to the sink, or standard error.
void writeAgentLine(const char* tag, int level, const std::string& line) {
  std::lock_guard lock(gSinkMutex);
  if (gSink) {
    gSink(tag, level, line);
    return;
  }
  if (level > gLevel) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  std::fprintf(stderr, "%s CorvMgrDaemon [%s] %s\n", stamp, tag, line.c_str());
}

}  // namespace

void agentLog(const char* tag, int level, const char* format, ...) {
  if (level > gLevel && !gHasSink) return;  // nothing will read it: not even formatted
  va_list args;
  va_start(args, format);
  // Each argument's control characters escaped: no caller's text starts a line. The levels
  // written by default: those a device causes pass its limit.
  const auto line = platform_log::admitCausedLine(
      tag, format, level <= 2,
      [&] {
        std::string text = ipc::formatForLog(format, args);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
      },
      [tag = std::string(tag), level](const std::string& held) { writeAgentLine(tag.c_str(), level, held); });
  va_end(args);
  if (line) writeAgentLine(tag, level, *line);
}

namespace {

// The library's informative lines are details of the agent's own: one level further down.
int agentLevelOfTrace(int traceLevel) { return traceLevel >= 2 ? traceLevel + 1 : traceLevel; }

bool traceWantedByAgentLog(int traceLevel) { return agentLevelOfTrace(traceLevel) <= agentLogLevel() || gHasSink; }

}  // namespace

void connectLibraryTracesToAgentLog() {
  corv::setTraceSink(
      [](std::string_view tag, int traceLevel, std::string_view message) {
        if (!traceWantedByAgentLog(traceLevel)) return;
        const std::string t(tag);
        agentLog(t.c_str(), agentLevelOfTrace(traceLevel), "%.*s", static_cast<int>(message.size()), message.data());
      },
      traceWantedByAgentLog);
  // So do the platform layers' lines: every line the agent writes is one of its log's.
  const auto platformLine = [](int platformLevel, std::string_view tag, std::string_view message) {
    const int level = platformLevel >= 2 ? platformLevel + 1 : platformLevel;
    const std::string t(tag);
    agentLog(t.c_str(), level, "%.*s", static_cast<int>(message.size()), message.data());
  };
  hid::setLogSink([platformLine](hid::LogLevel level, std::string_view message) {
    platformLine(static_cast<int>(level), "HID", message);
  });
  input::setLogSink([platformLine](input::LogLevel level, std::string_view tag, std::string_view message) {
    platformLine(static_cast<int>(level), tag, message);
  });
  platform_log::setSink([platformLine](platform_log::Level level, std::string_view tag, std::string_view message) {
    platformLine(static_cast<int>(level), tag, message);
  });
  driverclient::setLogSink([platformLine](std::string_view message) {
    platformLine(static_cast<int>(platform_log::Level::Warning), "driverclient", message);
  });
}

}  // namespace agent
