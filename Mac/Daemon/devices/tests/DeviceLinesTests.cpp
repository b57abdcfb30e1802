// A device's lines under its limit, on a fake clock: a flapping device's state lines cost a
// line a minute, and the last one held back is written when its minute ends, so the log's
// last word on the device is its latest state.

#include "Mac/Daemon/devices/DeviceLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

using namespace std::chrono_literals;

TEST(DeviceLines, ADevicesLastHeldStateLineIsWrittenWhenItsMinuteEnds) {
  runloop::ManualRunLoop loop;
  std::vector<std::string> lines;
  agent::setAgentLogSink([&](const std::string&, int level, const std::string& line) {
    if (level <= 2) lines.push_back(line);
  });
  const auto state = [&](const char* now) {
    loop.perform([now] {
      const DeviceLineScope scope("device Rig Mouse");
      agent::agentLog("Devices", 2, "Rig Mouse is %s", now);
    });
    loop.runUntilIdle();
  };
  state("connected");
  loop.advance(1s);
  for (int i = 0; i < 50; ++i) {
    state("disconnected");
    state("connected");
  }
  state("disconnected");
  state("connected");
  EXPECT_EQ(lines, std::vector<std::string>{"Rig Mouse is connected"});
  loop.advance(59s);
  agent::setAgentLogSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"Rig Mouse is connected",
                                             "Rig Mouse is connected (101 more like it held back)"}));
}

}  // namespace
