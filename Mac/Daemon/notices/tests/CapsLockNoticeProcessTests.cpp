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
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace agent::testing {
namespace {

// The caps-lock notice's window on the 1280 x 800 screen: 200 x 200, centred, 140 above
// the bottom.
constexpr int kLeft = 540, kTop = 800 - 140 - 200, kSide = 200;

// Pixels of the caps-lock-on picture's green light on the whole screen; with `outside`,
// those that are not where the window goes.
int greenLightPixels(const std::string& display, int* outside = nullptr) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return -1;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, root, &attributes);
  XImage* image = XGetImage(x, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  int count = 0;
  if (image) {
    for (int py = 0; py < image->height; ++py)
      for (int px = 0; px < image->width; ++px) {
        const unsigned long pixel = XGetPixel(image, px, py);
        const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
        if (!(g > 150 && r < 120 && b < 140)) continue;
        ++count;
        if (outside && (px < kLeft || px >= kLeft + kSide || py < kTop || py >= kTop + kSide)) ++*outside;
      }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return count;
}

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

  // Caps Lock goes on until the notice is on the server; a press that came before the
  // agent had set the keyboard up shows nothing, so caps lock goes off and on again until
  // the notice comes.
  bool capsLockShowsTheNotice() {
    bool shown = false;
    for (auto until = std::chrono::steady_clock::now() + kGuard; !shown && std::chrono::steady_clock::now() < until;) {
      if (!receiver->command("capslock 0")) return false;
      for (auto look = std::chrono::steady_clock::now() + 2s; !shown && std::chrono::steady_clock::now() < look;)
        shown = greenLightPixels(server->name()) > 50;
      if (!shown && !receiver->command("capslock 0")) return false;
    }
    return shown;
  }

  std::unique_ptr<sdbus::IConnection> desktop;
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(CapsLockNoticeProcessTest, CapsLockShowsOneNoticeWindowWithItsPictureThatGoesAgain) {
  ASSERT_NO_FATAL_FAILURE(startAgentWithKeyboard());
  ASSERT_EQ(greenLightPixels(server->name()), 0);
  ASSERT_TRUE(capsLockShowsTheNotice()) << agent->log();
  int outside = 0;
  greenLightPixels(server->name(), &outside);
  EXPECT_EQ(outside, 0);
  // Its time is up: the window goes.
  EXPECT_TRUE(eventually([&] { return greenLightPixels(server->name()) == 0; })) << agent->log();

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
  const std::string display = server->name();
  server->kill();
  ASSERT_TRUE(agent->waitForLog("] The X server of " + display + " went away: the agent's windows go on without it"))
      << agent->log();
  server = std::make_unique<corv::testing::PrivateXServer>(screen(), std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  ASSERT_TRUE(agent->waitForLog("The agent's windows open on the X server of " + display + " again")) << agent->log();
  ASSERT_EQ(greenLightPixels(display), 0);

  ASSERT_TRUE(capsLockShowsTheNotice()) << agent->log();
  int outside = 0;
  greenLightPixels(display, &outside);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(eventually([&] { return greenLightPixels(display) == 0; })) << agent->log();

  agent->signal(SIGTERM);
  EXPECT_EQ(agent->wait(), 0) << agent->log();
  EXPECT_EQ(agent->log().find("X11 connection broke"), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
