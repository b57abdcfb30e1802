// The caps-lock notice of the running agent on a private X server: the simulated keyboard's
// Caps Lock turns caps lock on, the agent shows one notice window with the caps-lock-on
// picture (found in a grab of the server's root window by its green light), and the
// window goes again once its time is up; after the X server went away and another started
// on its display, the notice is shown on that one.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"

// Last: Xlib's macros clash with names above.
#include "Mac/Daemon/notices/tests/CapsLockNoticeOnScreen.h"

namespace agent::testing {
namespace {

// The agent on a private X server of a laptop's size.
class CapsLockNoticeProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  std::string screen() const override { return "1280x800x24"; }

  // The desktop is up (its notification server's name has an owner on the session bus),
  // the keyboard's caps-lock notice is on, and the agent set the keyboard up.
  void startAgentWithKeyboard() {
    desktop = sdbus::createSessionBusConnectionWithAddress(session->address());
    desktop->requestName("org.freedesktop.Notifications");
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.00024082.plist",
                                             plist::Dictionary{{"enableCapsLockOsd", true}})
                    .ok());
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(
        folder, std::vector<std::string>{"--device", "0:0x4082:Made-up Keys:keyboard"});
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
    ASSERT_TRUE(agent->waitForLog("[addDevice] PID: 0x00024082")) << agent->log();
  }

  std::unique_ptr<sdbus::IConnection> desktop;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(CapsLockNoticeProcessTest, CapsLockShowsOneNoticeWindowWithItsPictureThatGoesAgain) {
  ASSERT_NO_FATAL_FAILURE(startAgentWithKeyboard());
  ASSERT_EQ(capsLockLightPixels(server->name()), 0);
  ASSERT_TRUE(capsLockShowsTheNotice(*receiver, server->name())) << agent->log();
  int outside = 0;
  capsLockLightPixels(server->name(), &outside);
  EXPECT_EQ(outside, 0);
  // Its time is up: the window goes.
  EXPECT_TRUE(eventually([&] { return capsLockLightPixels(server->name()) == 0; })) << agent->log();

  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
}

// The X server ends under the agent (as at a crash) and another starts on its display: the
// agent lives, and the notice Caps Lock then brings is shown on the new server, where it
// goes again once its time is up.
TEST_F(CapsLockNoticeProcessTest, AfterTheXServerCameBackOnItsDisplayTheNoticeIsShownThere) {
  server = corv::testing::PrivateXServer::onDisplayOfItsOwn(screen());
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", server->name().c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(startAgentWithKeyboard());
  EXPECT_TRUE(afterTheServerCameBackTheNoticeComesAndGoes(server, screen(), *agent, *receiver)) << agent->log();

  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_EQ(agent->log().find("X11 connection broke"), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
