// The permissions window of the running agent on a private X server: without access to
// uinput the agent puts the accessibility prompt up as it starts; with the injection log
// (access there) nothing is asked at the start, and the settings window's request over the
// bus puts the input-monitoring prompt up, in a Japanese session with its Japanese texts.
// The prompts are found among the server's top-level windows by their titles. With the
// server gone the agent's windows go on, shown nowhere, and once a server runs on the
// display again they open there. The agent run from the build tree finds its prompts'
// pictures.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Platform/ipc/DaemonAccessClient.h"

// Last: it brings Xlib, whose macros clash with names above.
#include "Mac/Daemon/permissions/tests/MappedWindowTitles.h"

namespace agent::testing {
namespace {

constexpr const char* kAccessibilityTitle = "NEED ACCESSIBILITY PERMISSIONS FOR CORVANE BRIVEL";
constexpr const char* kInputMonitoringTitle = "NEED INPUT MONITORING PERMISSIONS FOR CORVANE BRIVEL";
// The title of the Japanese table, with the brand's name in Japan.
constexpr const char* kJapaneseInputMonitoringTitle = "CORVANU BRIVEL に入力監視の許可が必要です";

class PermissionsWindowProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  std::string screen() const override { return "1280x800x24"; }

  // The start-up's request found accessibility and went on to the next grant.
  static bool askedPastAccessibility(const AgentProcess& agent) {
    const std::string log = agent.log();
    return log.find("Input Monitoring HAS NOT yet been granted.") != std::string::npos ||
           log.find("DEXT activation HAS NOT yet been approved.") != std::string::npos;
  }
  // The agent's display: a server on a number of its own instead of the first free one.
  void onDisplayOfItsOwn() {
    server = corv::testing::PrivateXServer::onDisplayOfItsOwn(screen());
    ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server->name().c_str(), 1);
  }
};

TEST_F(PermissionsWindowProcessTest, WithoutUinputTheAgentAsksForAccessibilityAsItStarts) {
  if (::access("/dev/uinput", W_OK) == 0) GTEST_SKIP() << "this machine lets the test's user write to /dev/uinput";
  ::unsetenv("CORV_INJECT_LOG");  // the agent's events would go to uinput
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(agent.waitForLog("Accessibility HAS NOT yet been granted.")) << agent.log();
  EXPECT_TRUE(eventually([&] { return shows(server->name(), kAccessibilityTitle); })) << agent.log();
  EXPECT_FALSE(shows(server->name(), kInputMonitoringTitle));
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

TEST_F(PermissionsWindowProcessTest, TheSettingsWindowsRequestPutsTheInputMonitoringPromptUp) {
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(eventually([&] { return askedPastAccessibility(agent); })) << agent.log();
  EXPECT_EQ(agent.log().find("Accessibility HAS NOT yet been granted."), std::string::npos);
  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  EXPECT_TRUE(eventually([&] { return shows(server->name(), kInputMonitoringTitle); })) << agent.log();
  EXPECT_FALSE(shows(server->name(), kAccessibilityTitle));
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

// The agent run from the build tree shows its prompts with their pictures: the build makes
// them into the resources beside it, where the package puts them beside the installed one,
// and the prompt it puts up reads its picture from there.
TEST_F(PermissionsWindowProcessTest, TheAgentOfTheBuildTreeShowsThePromptsPictures) {
  const std::filesystem::path pictures =
      std::filesystem::path(CORV_AGENT_BINARY).parent_path() / "Resources/Permissions";
  for (const QBUserPermissionsWindowController::Picture& picture : QBUserPermissionsWindowController::pictures())
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures / (std::string(picture.name) + ".png")))
        << picture.name << ".png is not in " << pictures;
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(eventually([&] { return askedPastAccessibility(agent); })) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  ASSERT_TRUE(eventually([&] { return shows(server->name(), kInputMonitoringTitle); })) << agent.log();
  EXPECT_EQ(agent.log().find("picture"), std::string::npos) << agent.log();
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

TEST_F(PermissionsWindowProcessTest, InAJapaneseSessionThePromptShowsTheJapaneseTexts) {
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before ? before : "";
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);  // the agent starts with the session's language
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  if (before)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  ASSERT_TRUE(eventually([&] { return askedPastAccessibility(agent); })) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  EXPECT_TRUE(eventually([&] { return shows(server->name(), kJapaneseInputMonitoringTitle); }))
      << agent.log() << "\nshown: " << [&] {
           std::string titles;
           for (const std::string& title : mappedTitles(server->name())) titles += title + "; ";
           return titles;
         }();
  EXPECT_FALSE(shows(server->name(), "NEED INPUT MONITORING PERMISSIONS FOR CORVANU BRIVEL"));
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

// The X server ends (as at a crash) under the running agent: one line of its log says its
// windows go on without it, and they do: the settings window's request puts the prompt up
// on no screen, the agent answers its bus and ends cleanly when asked.
TEST_F(PermissionsWindowProcessTest, WithItsXServerGoneTheAgentsWindowsGoOnShownNowhere) {
  // On a display number no other test's server takes once this one is gone: the agent's
  // windows would open there.
  ASSERT_NO_FATAL_FAILURE(onDisplayOfItsOwn());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(eventually([&] { return askedPastAccessibility(agent); })) << agent.log();
  const std::string display = server->name();
  server->kill();
  const std::string gone = "] The X server of " + display + " went away: the agent's windows go on without it";
  ASSERT_TRUE(agent.waitForLog(gone)) << agent.log();

  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  ASSERT_TRUE(agent.waitForLog("observeApplications called in accessibility")) << agent.log();  // the window shows
  EXPECT_FALSE(client.getDaemonVersion().empty());
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  const std::string log = agent.log();
  EXPECT_EQ(log.find(gone), log.rfind(gone)) << log;
  EXPECT_EQ(log.find("X11 connection broke"), std::string::npos) << log;
  EXPECT_EQ(log.find("XCB error"), std::string::npos) << log;
}

// The X server ends under the agent while the input-monitoring prompt is up, and another
// starts on the same display: the prompt opens there again, and the agent answers its bus
// and ends cleanly.
TEST_F(PermissionsWindowProcessTest, OnceAServerRunsOnItsDisplayAgainTheAgentsWindowsOpenThere) {
  ASSERT_NO_FATAL_FAILURE(onDisplayOfItsOwn());
  AgentProcess agent(home, session->address(), system->address(), "agent.log");
  ASSERT_TRUE(eventually([&] { return askedPastAccessibility(agent); })) << agent.log();
  ipc::DaemonAccessClient client(session->address());
  client.call(ipc::DaemonAccessClient::kInterface, "showInputMonitoringPrompt", {}, {});
  ASSERT_TRUE(eventually([&] { return shows(server->name(), kInputMonitoringTitle); })) << agent.log();

  const std::string display = server->name();
  server->kill();
  ASSERT_TRUE(agent.waitForLog("] The X server of " + display + " went away: the agent's windows go on without it"))
      << agent.log();
  server = std::make_unique<corv::testing::PrivateXServer>(screen(), std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  ASSERT_TRUE(agent.waitForLog("The agent's windows open on the X server of " + display + " again")) << agent.log();
  EXPECT_TRUE(eventually([&] { return shows(display, kInputMonitoringTitle); })) << agent.log();

  EXPECT_FALSE(client.getDaemonVersion().empty());
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
  EXPECT_EQ(agent.log().find("X11 connection broke"), std::string::npos) << agent.log();
}

}  // namespace
}  // namespace agent::testing
