// A layer's log channel: lines reach the sink the program set, with their level and tag;
// without one, errors and warnings reach standard error as "tag: message" and the rest is
// dropped; a sink may log again. And the platform layers' own log formats its lines.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/log/LogChannel.h"
#include "Platform/log/PlatformLog.h"

namespace platform_log {
namespace {

using Line = std::tuple<Level, std::string, std::string>;

// Info, Debug and Trace are taken here only because a sink is set.
TEST(LogChannel, EveryLevelReachesTheSinkWithItsTag) {
  LogChannel channel;
  std::vector<Line> lines;
  channel.setSink([&](Level level, std::string_view tag, std::string_view message) {
    lines.emplace_back(level, std::string(tag), std::string(message));
  });
  for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Debug, Level::Trace}) {
    EXPECT_TRUE(channel.takes(level));
    channel.write(level, "hid", "line");
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (Line{Level::Error, "hid", "line"}));
  EXPECT_EQ(lines[4], (Line{Level::Trace, "hid", "line"}));
  // Even an error, which would reach standard error without a sink, leaves it empty while there is
  // one.
  testing::internal::CaptureStderr();
  channel.write(Level::Error, "hid", "to the sink only");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The sink set first fails the test if it is ever called, so the case also covers going back to
// the fallback after a sink was removed.
TEST(LogChannel, WithoutASinkErrorsAndWarningsGoToStandardError) {
  struct Case {
    Level level;
    bool shown;
  };
  LogChannel channel;
  channel.setSink([](Level, std::string_view, std::string_view) { ADD_FAILURE() << "the sink was taken away"; });
  // A null pointer makes an empty std::function, which the channel treats as no sink.
  channel.setSink(nullptr);
  for (const Case& c : {Case{Level::Error, true}, Case{Level::Warning, true}, Case{Level::Info, false},
                        Case{Level::Debug, false}, Case{Level::Trace, false}}) {
    SCOPED_TRACE(static_cast<int>(c.level));
    EXPECT_EQ(channel.takes(c.level), c.shown);
    testing::internal::CaptureStderr();
    // The view is 9 characters long and ends before the null character, so "tail" is no part of
    // the message.
    channel.write(c.level, "uinput", std::string_view("no device\0tail", 9));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown ? "uinput: no device\n" : "");
  }
}

// Would hang if the channel held its mutex while calling the sink, since the sink writes to the
// same channel.
TEST(LogChannel, ASinkMayLogAgainAndBeSetWhileOtherThreadsWrite) {
  LogChannel channel;
  std::atomic<int> seen{0};
  LogChannel::Sink sink = [&](Level level, std::string_view tag, std::string_view) {
    // Only a Warning leads to another line; the Info line it writes ends the recursion.
    ++seen;
    // A line about the line: through the same channel, from inside its sink.
    if (level == Level::Warning) channel.write(Level::Info, tag, "again");
  };
  // Set before the thread starts, so no write finds the channel without a sink and goes uncounted.
  channel.setSink(sink);
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) channel.write(Level::Warning, "input", "busy");
  });
  // Each call puts in a copy of the same sink, whose captures are references, so every copy adds
  // to the one counter.
  for (int i = 0; i < 200; ++i) channel.setSink(sink);
  writer.join();
  // 200 warnings, each seen once and followed by one Info line: 200 * 2 = 400.
  EXPECT_EQ(seen.load(), 400);
}

// Uses the log of the whole process, so the sink set here must be taken away before the test ends.
TEST(PlatformLog, FormatsItsLinesForTheSink) {
  std::vector<Line> lines;
  setSink([&](Level level, std::string_view tag, std::string_view message) {
    lines.emplace_back(level, std::string(tag), std::string(message));
  });
  write(Level::Debug, "audio", "sink %s at %d%%", "made-up-sink", 40);
  // A long line must arrive whole, not cut to the size of some fixed buffer.
  write(Level::Info, "audio", "%s", std::string(600, 'x').c_str());
  // The sink refers to the local `lines`, and the standard error checks below need the channel
  // without one.
  setSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Line{Level::Debug, "audio", "sink made-up-sink at 40%"}));
  EXPECT_EQ(std::get<2>(lines[1]), std::string(600, 'x'));
  testing::internal::CaptureStderr();
  write(Level::Warning, "audio", "no server (%d)", -2);
  // Without a sink a Debug line is dropped before it is formatted, so only the warning is
  // captured.
  write(Level::Debug, "audio", "dropped");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "audio: no server (-2)\n");
}

}  // namespace
}  // namespace platform_log
