// Bringing the running settings window forward, as the agent does before it asks the window
// to offer plug-in installation: the window's own host, on a private bus, is handed no
// arguments (which raises and activates its window); with no window on the bus the agent
// is told it was not brought forward, and so it is when the name's owner runs as another
// user: that owner is not called.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/plugins/AgentPluginHostSetup.h"
#include "Mac/PreferencePane/host/HostInstance.h"
#include "Mac/PreferencePane/tests/OtherUsersHost.h"
#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "testing/Patience.h"

namespace {

using brivel::HostInstance;
using Users = ipc::testing::PrivateBus::Users;

TEST(SettingsWindowActivation, TheRunningWindowsHostIsHandedNoArgumentsAndNoWindowIsAFailure) {
  for (const Users users : {Users::kOwnerOnly, Users::kEveryone}) {
    SCOPED_TRACE(users == Users::kEveryone ? "a bus every user reaches" : "a bus of this user only");
    ipc::testing::PrivateBus bus(users);
    EXPECT_FALSE(agent::activateSettingsWindow(bus.address())) << "no window runs";

    runloop::ManualRunLoop loop;
    HostInstance window(loop, bus.address());
    std::optional<std::vector<std::string>> handed;
    ASSERT_TRUE(window.claim([&](const std::vector<std::string>& arguments) { handed = arguments; }));

    std::atomic<int> activated{-1};
    std::thread agentSide([&] { activated = agent::activateSettingsWindow(bus.address()) ? 1 : 0; });
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         (!handed || activated < 0) && std::chrono::steady_clock::now() < until;)
      loop.runOnce();
    agentSide.join();
    EXPECT_EQ(activated, 1);
    ASSERT_TRUE(handed);
    EXPECT_TRUE(handed->empty());
  }
}

// The window's name is held by a program of another user that would take HandOver: it is
// not called, the agent is told the window was not brought forward, and one line names
// the owner and its user.
TEST(SettingsWindowActivation, AnOwnerOfAnotherUserIsNotCalled) {
  if (auto why = brivel::testing::OtherUsersHost::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus(Users::kEveryone);
  brivel::testing::OtherUsersHost squatter(bus.address());
  ASSERT_TRUE(squatter.ready());

  std::vector<std::string> lines;
  agent::setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
  const bool activated = agent::activateSettingsWindow(bus.address());
  agent::setAgentLogSink({});

  EXPECT_FALSE(activated);
  EXPECT_EQ(lines, std::vector<std::string>{"-- the owner " + squatter.uniqueName() +
                                            " of com.corvane.brivel.Host runs as user 65534, not as this user: the "
                                            "settings window was not brought forward"});
  EXPECT_FALSE(squatter.wasHandedOver());
}

}  // namespace
