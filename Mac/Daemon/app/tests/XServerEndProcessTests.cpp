// The running agent and its X server ending: the server killed, as at a crash, at the
// moment the agent is asked to end, round after round, never keeps the agent from ending;
// and a server that starts on the display again after the agent's was killed has the
// agent's clipboard, its foreground source, its windows and the watches of the pointer and
// the screens on it again, as if it had always been there.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/clipboard/tests/X11ClipboardPeers.h"
#include "Platform/ipc/DaemonAccessClient.h"

// Last: it brings Xlib, whose macros clash with names above.
#include "Mac/Daemon/permissions/tests/MappedWindowTitles.h"

namespace agent::testing {
namespace {

using corv::testing::PrivateXServer;

const std::string kEmoji = "\U0001F600";
constexpr const char* kInputMonitoringTitle = "NEED INPUT MONITORING PERMISSIONS FOR CORVANE BRIVEL";

class XServerEndProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  }
  void TearDown() override {
    ::unsetenv("DISPLAY");
    SimulatedMouseAgentTest::TearDown();
  }
  // A server on a display number of its own (another takes it after this one ends), the
  // display of the agents started from now on.
  std::unique_ptr<PrivateXServer> serverOfItsOwn() {
    auto server = PrivateXServer::onDisplayOfItsOwn("640x480x24");
    if (!server->name().empty()) ::setenv("DISPLAY", server->name().c_str(), 1);
    return server;
  }
  // True once the agent answers on its bus (its windows' application is made before).
  bool answers() {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        ipc::DaemonAccessClient client(session->address());
        if (!client.getDaemonVersion().empty()) return true;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

// Each round a new agent on a new server: asked to end, and its server killed right
// before or right after, it ends cleanly within the guard (a hang, as when Qt's connection
// waited for its server forever, fails the round).
TEST_F(XServerEndProcessTest, TheAgentEndsWhenItsServerEndsAtTheSameMoment) {
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto server = serverOfItsOwn();
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    AgentProcess agent(home, session->address(), system->address(), "agent-" + std::to_string(round) + ".log");
    ASSERT_TRUE(answers()) << agent.log();
    switch (round % 3) {
      case 0:
        agent.signal(SIGTERM);
        server->kill();
        break;
      case 1:
        server->kill();
        agent.signal(SIGTERM);
        break;
      default:
        // The server takes what the agent sends as it ends and handles none of it, then dies.
        server->freeze();
        agent.signal(SIGTERM);
        ASSERT_TRUE(agent.waitForLog("received Terminated: stopping")) << agent.log();
        server->kill();
        break;
    }
    const int status = agent.wait();
    ASSERT_NE(status, -1) << "the agent did not end\n" << agent.log();
    EXPECT_EQ(status, 0) << agent.log();
  }
}

// The server ends under the running agent and another starts on the same display: the
// agent's windows open there, its other users of the display say they use it again, and a
// press that types by pasting puts the text on the new server's clipboard.
TEST_F(XServerEndProcessTest, AServerOnItsDisplayAgainHasTheAgentsClipboardAndWatchesOnIt) {
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesEmoji(kEmoji)}}));
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder);
  ASSERT_TRUE(receiver.ready());
  auto server = serverOfItsOwn();
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  const std::string display = server->name();
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(receiver.waitUntilDiverted(0x53)) << agent.log();
  // The clipboard opens its connection with its first use; the foreground source is
  // followed once a prompt watches the applications.
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  ASSERT_EQ(waitForLines(injectLog, 4).size(), 4u) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  // The prompt shows once the foreground source was started for it.
  ASSERT_TRUE(eventually([&] { return shows(display, kInputMonitoringTitle); })) << agent.log();

  server->kill();
  const std::string gone = "] The X server of " + display + " went away: ";
  ASSERT_TRUE(agent.waitForLog(gone + "the agent's windows go on without it")) << agent.log();
  server = std::make_unique<PrivateXServer>("640x480x24", std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  ASSERT_TRUE(agent.waitForLog("The agent's windows open on the X server of " + display + " again")) << agent.log();
  ASSERT_TRUE(agent.waitForLog(gone + "the foreground source stops using it")) << agent.log();
  EXPECT_TRUE(agent.waitForLog("The foreground source uses the X server of " + display + " again")) << agent.log();

  clipboard::testing::Reader reader(display);
  ASSERT_TRUE(reader.ready());
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  ASSERT_EQ(waitForLines(injectLog, 8).size(), 8u) << agent.log();
  EXPECT_TRUE(agent.waitForLog("the clipboard uses the X server of " + display + " again")) << agent.log();
  ASSERT_NE(reader.owner(), static_cast<Window>(0)) << agent.log();
  auto answer = reader.read("UTF8_STRING");
  ASSERT_TRUE(answer) << agent.log();
  EXPECT_EQ(answer->bytes, kEmoji);

  // Every other user of the display that said it stopped uses the new server.
  const std::string log = agent.log();
  for (const char* user : {"the mouse monitor", "the screen change watcher"}) {
    if (log.find(gone + user + " stops using it") == std::string::npos) continue;
    const std::string again = std::string(user == std::string("the mouse monitor")
                                              ? "The mouse monitor watches the pointer on the X server of "
                                              : "The screen change watcher uses the X server of ") +
                              display + " again";
    EXPECT_TRUE(agent.waitForLog(again)) << user << "\n" << agent.log();
  }
  EXPECT_FALSE(client.getDaemonVersion().empty());
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  EXPECT_EQ(agent.log().find("X11 connection broke"), std::string::npos) << agent.log();
}

}  // namespace
}  // namespace agent::testing
