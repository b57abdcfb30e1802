// The running agent follows the display a new graphical session names through the
// systemd user manager: the test owns org.freedesktop.systemd1 on the agent's session bus
// with a small manager object whose Environment it sets, and runs two X servers on display
// numbers of their own. The permission prompt shown on the first opens on the second once
// the manager names it: at its change signal while the first still runs, and, from a
// manager that signals nothing, once the first went away.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Platform/ipc/DaemonAccessClient.h"

// Last: it brings Xlib, whose macros clash with names above.
#include "Mac/Daemon/permissions/tests/MappedWindowTitles.h"

namespace agent::testing {
namespace {

constexpr const char* kInputMonitoringTitle = "NEED INPUT MONITORING PERMISSIONS FOR CORVANE BRIVEL";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";

// The systemd user manager's object as far as the session's display goes: its Environment.
class FakeUserManager {
 public:
  FakeUserManager(const std::string& address, std::vector<std::string> environment)
      : environment_(std::move(environment)), connection_(sdbus::createSessionBusConnectionWithAddress(address)) {
    connection_->requestName("org.freedesktop.systemd1");
    object_ = sdbus::createObject(*connection_, "/org/freedesktop/systemd1");
    object_->registerProperty("Environment").onInterface(kManagerInterface).withGetter([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      return environment_;
    });
    object_->finishRegistration();
    connection_->enterEventLoopAsync();
  }
  ~FakeUserManager() { connection_->leaveEventLoop(); }

  // As `systemctl --user import-environment` sets it; with `signalled` the change is told
  // (PropertiesChanged), as systemd itself does not.
  void setEnvironment(std::vector<std::string> environment, bool signalled) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      environment_ = std::move(environment);
    }
    if (signalled) object_->emitPropertiesChangedSignal(kManagerInterface, {"Environment"});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> environment_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IObject> object_;
};

class SessionDisplayProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  std::string screen() const override { return "1280x800x24"; }

  void SetUp() override {
    SimulatedMouseAgentOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Display numbers no other test's server takes: the agent's windows would open there.
    server = corv::testing::PrivateXServer::onDisplayOfItsOwn(screen());
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server->name().c_str(), 1);
    second = corv::testing::PrivateXServer::onDisplayOfItsOwn(screen());
    ASSERT_FALSE(second->name().empty()) << "the second Xvfb did not start";
    manager = std::make_unique<FakeUserManager>(
        session->address(), std::vector<std::string>{std::string("LANG=C.UTF-8"), "DISPLAY=" + server->name()});
  }
  void TearDown() override {
    manager.reset();
    second.reset();
    SimulatedMouseAgentOnXServerTest::TearDown();
  }

  // The agent with the input-monitoring prompt up on the first server.
  std::unique_ptr<AgentProcess> agentWithPromptUp() {
    auto agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log");
    const auto started = [&] {
      const std::string log = agent->log();
      return log.find("Input Monitoring HAS NOT yet been granted.") != std::string::npos ||
             log.find("DEXT activation HAS NOT yet been approved.") != std::string::npos;
    };
    EXPECT_TRUE(eventually(started)) << agent->log();
    ipc::DaemonAccessClient client(session->address());
    client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
    EXPECT_TRUE(eventually([&] { return shows(server->name(), kInputMonitoringTitle); })) << agent->log();
    return agent;
  }

  void endsCleanly(AgentProcess& agent) {
    EXPECT_FALSE(ipc::DaemonAccessClient(session->address()).getDaemonVersion().empty());
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait(), 0) << agent.log();
    EXPECT_EQ(agent.log().find("X11 connection broke"), std::string::npos) << agent.log();
  }

  std::unique_ptr<corv::testing::PrivateXServer> second;
  std::unique_ptr<FakeUserManager> manager;
};

TEST_F(SessionDisplayProcessTest, ASignalledDisplayTakesTheWindowsFromADisplayStillServed) {
  std::unique_ptr<AgentProcess> agent = agentWithPromptUp();
  ASSERT_FALSE(HasFailure());
  manager->setEnvironment({std::string("LANG=C.UTF-8"), "DISPLAY=" + second->name()}, true);
  ASSERT_TRUE(agent->waitForLog("The agent's windows open on the X server of " + second->name() + " again"))
      << agent->log();
  EXPECT_TRUE(eventually([&] { return shows(second->name(), kInputMonitoringTitle); })) << agent->log();
  EXPECT_TRUE(eventually([&] { return !shows(server->name(), kInputMonitoringTitle); })) << agent->log();
  endsCleanly(*agent);
}

TEST_F(SessionDisplayProcessTest, WithItsDisplayGoneTheAgentAsksTheManagerAndOpensItsWindowsOnTheNamedOne) {
  std::unique_ptr<AgentProcess> agent = agentWithPromptUp();
  ASSERT_FALSE(HasFailure());
  const std::string first = server->name();
  server->kill();
  ASSERT_TRUE(agent->waitForLog("] The X server of " + first + " went away: the agent's windows go on without it"))
      << agent->log();
  manager->setEnvironment({"DISPLAY=" + second->name(), std::string("LANG=C.UTF-8")}, false);
  ASSERT_TRUE(agent->waitForLog("The agent's windows open on the X server of " + second->name() + " again"))
      << agent->log();
  EXPECT_TRUE(eventually([&] { return shows(second->name(), kInputMonitoringTitle); })) << agent->log();
  // Shown later, a window opens on the followed display too.
  ipc::DaemonAccessClient(session->address()).call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  EXPECT_TRUE(eventually([&] { return shows(second->name(), kInputMonitoringTitle); })) << agent->log();
  endsCleanly(*agent);
}

// Without a manager on the bus, the agent whose display went away says so once and goes on.
TEST_F(SessionDisplayProcessTest, WithoutAManagerTheAgentSaysSoOnceAndGoesOn) {
  manager.reset();
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  const std::string first = server->name();
  ASSERT_TRUE(agent.waitForLog("Input Monitoring HAS NOT yet been granted.") ||
              agent.waitForLog("DEXT activation HAS NOT yet been approved."))
      << agent.log();
  server->kill();
  ASSERT_TRUE(agent.waitForLog("] The X server of " + first + " went away: the agent's windows go on without it"))
      << agent.log();
  // A few of the follower's looks go by while the bus is asked.
  ipc::DaemonAccessClient(session->address()).call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  ASSERT_TRUE(agent.waitForLog("observeApplications called in accessibility")) << agent.log();
  endsCleanly(agent);
  const std::string log = agent.log();
  const std::string none = "no systemd user manager on the session bus";
  EXPECT_NE(log.find(none), std::string::npos) << log;
  EXPECT_EQ(log.find(none), log.rfind(none)) << log;
  EXPECT_EQ(log.find("open on the X server of"), std::string::npos) << log;
}

}  // namespace
}  // namespace agent::testing
