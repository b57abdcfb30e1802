// Bringing the running settings window forward, as the agent does before it asks the window
// to offer plug-in installation: the window's own host, on a private bus, is handed no
// arguments (which raises and activates its window); with no window on the bus the agent
// is told it was not brought forward.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"
#include "Mac/PreferencePane/host/HostInstance.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

TEST(SettingsWindowActivation, TheRunningWindowsHostIsHandedNoArgumentsAndNoWindowIsAFailure) {
  ipc::testing::PrivateBus bus;
  EXPECT_FALSE(agent::activateSettingsWindow(bus.address())) << "no window runs";

  runloop::ManualRunLoop loop;
  brivel::HostInstance window(loop, bus.address());
  std::optional<std::vector<std::string>> handed;
  ASSERT_TRUE(window.claim([&](const std::vector<std::string>& arguments) { handed = arguments; }));

  std::atomic<int> activated{-1};
  std::thread agentSide([&] { activated = agent::activateSettingsWindow(bus.address()) ? 1 : 0; });
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       (!handed || activated < 0) && std::chrono::steady_clock::now() < until;)
    loop.runOnce();
  agentSide.join();
  EXPECT_EQ(activated, 1);
  ASSERT_TRUE(handed);
  EXPECT_TRUE(handed->empty());
}

}  // namespace
