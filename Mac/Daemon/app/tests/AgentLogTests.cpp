// The platform layers' lines reach the agent's log, each once, with the layer's tag and
// its level, so no layer writes to standard error behind the log's back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Driver/Log.h"
#include "Platform/hid/Log.h"
#include "Platform/input/Log.h"
#include "Platform/log/PlatformLog.h"

namespace agent {
namespace {

// One call of the sink as it arrived, with tag and level kept apart from the text.
struct Line {
  std::string tag;
  // A lower number is graver: the rows expected below give 0 for an Error and 1 for a Warning.
  int level;
  std::string text;
};

TEST(AgentLog, EachPlatformLayersLineIsALineOfTheAgentsLog) {
  std::vector<Line> lines;
  setAgentLogSink([&](const std::string& tag, int level, const std::string& line) { lines.push_back({tag, level, line}); });
  connectLibraryTracesToAgentLog();
  hid::log(hid::LogLevel::Warning, "no report descriptor");
  input::log(input::LogLevel::Error, "uinput", "cannot open /dev/uinput");
  platform_log::write(platform_log::Level::Warning, "x11", "The X server of %s went away", ":5");
  // This call passes neither tag nor level, yet its line is expected under "driverclient" at level
  // 1.
  driverclient::log("driver host: a message that answers no call was dropped");
  // The sink refers to the local `lines`, so it is taken out before an assertion can end the test
  // early.
  setAgentLogSink({});

  const std::vector<Line> expected = {
      {"HID", 1, "no report descriptor"},
      {"uinput", 0, "cannot open /dev/uinput"},
      {"x11", 1, "The X server of :5 went away"},
      {"driverclient", 1, "driver host: a message that answers no call was dropped"},
  };
  // A lost or doubled line stops the test here, before the loop indexes `lines` by the length of
  // `expected`.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].tag, expected[i].tag) << i;
    EXPECT_EQ(lines[i].level, expected[i].level) << i;
    // Containment is enough, so the sink's text may carry more around the message.
    EXPECT_NE(lines[i].text.find(expected[i].text), std::string::npos) << lines[i].text;
  }
}

// Whichever way a line reaches the agent's log, a caller's text in it starts no line.
TEST(AgentLog, NoCallersTextStartsALineWhicheverCallLogsIt) {
  const char* forged = "/opt/app\n12:00:00 CorvMgrDaemon [Device] forged\r";
  // The doubled backslash stands for a literal one: the line break becomes the four characters
  // \x0a, the carriage return \x0d.
  const char* escaped = "/opt/app\\x0a12:00:00 CorvMgrDaemon [Device] forged\\x0d";
  std::vector<Line> lines;
  setAgentLogSink([&](const std::string& tag, int level, const std::string& line) { lines.push_back({tag, level, line}); });
  connectLibraryTracesToAgentLog();
  struct Row {
    const char* what;
    std::function<void()> log;
  };
  // Nothing is logged until a row's function runs; each passes the text as an argument, never as
  // the format.
  const Row rows[] = {
      {"the agent's own log", [&] { agentLog("Device", 0, "settings for path '%s'", forged); }},
      {"a library trace", [&] { corv::trace("Device", 1, "updateDeviceSettings for path '%s'", forged); }},
      {"a platform layer", [&] { platform_log::write(platform_log::Level::Warning, "x11", "display '%s'", forged); }},
  };
  for (const Row& row : rows) {
    lines.clear();
    row.log();
    ASSERT_EQ(lines.size(), 1u) << row.what;
    EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << row.what;
    EXPECT_EQ(lines[0].text.find('\r'), std::string::npos) << row.what;
    // Dropping or cutting the caller's text would satisfy the two checks above but not this one.
    EXPECT_NE(lines[0].text.find(escaped), std::string::npos) << row.what << ": " << lines[0].text;
  }
  setAgentLogSink({});
}

}  // namespace
}  // namespace agent
