// A device's lines under its limit, on a fake clock: a flapping device's state lines cost a
// line a minute, and the last one held back is written when its minute ends, so the log's
// last word on the device is its latest state.

#include "Mac/Daemon/devices/DeviceLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"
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

// A link that flaps: the device's connections are told from its setup passes, its
// disconnections from its events, in the same line. The passes write under the library
// device's name, so both are one kind of line of one device: the last one written is the
// device's latest state, whichever began its minute first.
TEST(DeviceLines, ADevicesLinesFromItsPassesAndItsEventsComeOutInTheirOrder) {
  runloop::ManualRunLoop loop;
  std::vector<std::string> lines;
  agent::setAgentLogSink([&](const std::string&, int level, const std::string& line) {
    if (level <= 2) lines.push_back(line);
  });
  const std::string device = "device Flapping Mouse";
  DeviceSetupPasses passes("<Flapping Mouse>", loop, device);
  const auto state = [](const char* now) { agent::agentLog("QBDaemonAPI", 2, "Flapping Mouse %s", now); };
  const auto connected = [&] {
    loop.perform([&] { passes.requestPass([&] { state("connected"); }); });
    loop.runUntilIdle();
  };
  const auto disconnected = [&] {
    loop.perform([&] {
      const DeviceLineScope scope(device);
      state("disconnected");
    });
    loop.runUntilIdle();
  };
  connected();
  loop.advance(1s);
  disconnected();  // its minute ends a second after the connections'
  for (int i = 0; i < 25; ++i) {
    loop.advance(100ms);
    disconnected();
    loop.advance(100ms);
    connected();
  }
  loop.advance(2min);
  agent::setAgentLogSink(nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Flapping Mouse connected", 0), 0u) << lines.back();
}

}  // namespace
