// The caps-lock notice of the running agent on a private X server: the simulated keyboard's
// Caps Lock turns caps lock on, the agent shows one notice window with the caps-lock-on
// picture (found in a grab of the server's root window by its green light), and the
// window goes again once its time is up.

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
};

TEST_F(CapsLockNoticeProcessTest, CapsLockShowsOneNoticeWindowWithItsPictureThatGoesAgain) {
  // The desktop is up: its notification server's name has an owner on the session bus.
  auto desktop = sdbus::createSessionBusConnectionWithAddress(session->address());
  desktop->requestName("org.freedesktop.Notifications");

  // The keyboard's caps-lock notice is on.
  ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.manager.setting.00024082.plist",
                                           plist::Dictionary{{"enableCapsLockOsd", true}})
                  .ok());
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder, {"--device", "0:0x4082:Made-up Keys:keyboard"});
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(agent.waitForLog("[addDevice] PID: 0x00024082")) << agent.log();
  ASSERT_EQ(greenLightPixels(server->name()), 0);

  // Caps Lock goes on; a press that came before the agent had set the keyboard up shows
  // nothing, so caps lock goes off and on again until the notice comes.
  bool shown = false;
  for (auto until = std::chrono::steady_clock::now() + kGuard; !shown && std::chrono::steady_clock::now() < until;) {
    ASSERT_TRUE(receiver.command("capslock 0"));
    for (auto look = std::chrono::steady_clock::now() + 2s; !shown && std::chrono::steady_clock::now() < look;)
      shown = greenLightPixels(server->name()) > 50;
    if (!shown) ASSERT_TRUE(receiver.command("capslock 0"));
  }
  ASSERT_TRUE(shown) << agent.log();
  int outside = 0;
  greenLightPixels(server->name(), &outside);
  EXPECT_EQ(outside, 0);
  // Its time is up: the window goes.
  EXPECT_TRUE(eventually([&] { return greenLightPixels(server->name()) == 0; })) << agent.log();

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
