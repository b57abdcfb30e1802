// The desktop's users of an X connection, their server gone at each request they make in
// turn (from the opening's first to the closing's last): the call answers as without a
// server (unless the loss came only at the closing, after the answer), the process goes
// on, and one line of the log tells the loss, none a call that returned into Xlib after
// it. The same calls on the live server answer as it does.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerGoneAtRequest.h"
#include "Platform/desktop/IdleTime.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/PointerAcceleration.h"
#include "Platform/desktop/X11Workspace.h"
#include "Platform/desktop/XkbInputSources.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace desktop {
namespace {

struct User {
  const char* name;  // as the log names it
  // The user's calls on `display`: true when they answered as the live server does.
  std::function<bool(const std::string& display)> calls;
};

const std::vector<User>& users() {
  static const std::vector<User> table{
      {"the idle time",
       [](const std::string& display) {
         try {
           IdleTime idle(display);
           idle.timeIdle();
           return true;
         } catch (const IdleTimeError&) {
           return false;
         }
       }},
      {"the workspace commands",
       [](const std::string& display) {
         X11Workspace workspace(display);
         return workspace.toggleShowingDesktop() && workspace.switchDesktopBy(1);
       }},
      {"the input sources",
       [](const std::string& display) {
         XkbInputSources sources(display);
         return sources.currentAndCount().second > 0 && sources.selectNext();
       }},
      {"the pointer acceleration",
       [](const std::string& display) {
         setenv("DISPLAY", display.c_str(), 1);
         const auto factor = pointerAccelerationFactor();
         unsetenv("DISPLAY");
         return factor.has_value();
       }},
      {"the left-handed setting",
       [](const std::string& display) {
         auto setting = LeftHandedSetting::createX11(display);
         return setting && setting->leftHanded();
       }},
  };
  return table;
}

// The root window's desktops as a window manager keeps them, and the buttons swapped, so
// that every user's calls have something to answer.
void setUpDesktop(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr);
  const auto setCardinal = [&](const char* property, long value) {
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
  };
  setCardinal("_NET_SHOWING_DESKTOP", 0);
  setCardinal("_NET_CURRENT_DESKTOP", 0);
  setCardinal("_NET_NUMBER_OF_DESKTOPS", 2);
  unsigned char map[32];
  const int buttons = XGetPointerMapping(display, map, sizeof map);
  ASSERT_GE(buttons, 3);
  std::swap(map[0], map[2]);
  ASSERT_EQ(XSetPointerMapping(display, map, buttons), MappingSuccess);
  XSync(display, False);
  XCloseDisplay(display);
}

TEST(X11ConnectionUsersLossTest, AServerGoneAtAnyRequestEndsOnlyTheCallWithOneLine) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  setUpDesktop(server.name());
  if (HasFatalFailure()) return;
  constexpr int kMostRequests = 64;
  // XCloseDisplay's own: the default graphics context's freeing and the sync after it.
  constexpr int kClosingRequests = 2;
  for (const User& user : users()) {
    SCOPED_TRACE(user.name);
    int end = -1;
    std::vector<int> answeredAtTheLoss;
    for (int at = 0; at < kMostRequests && end < 0; ++at) {
      SCOPED_TRACE("the server gone at request " + std::to_string(at));
      corv::testing::XServerGoneAtRequest gone(server.name(), at);
      ASSERT_FALSE(gone.name().empty());
      platform_log::testing::PlatformLogLines log;
      const bool answered = user.calls(gone.name());
      if (!gone.gone()) {
        end = at;
        EXPECT_TRUE(answered) << "the calls on the live server";
        EXPECT_TRUE(log.lines().empty());
        continue;
      }
      if (answered) answeredAtTheLoss.push_back(at);
      EXPECT_EQ(log.lines(), std::vector<std::string>{"The X server of " + gone.name() + " went away: " +
                                                      user.name + " stops using it"});
    }
    ASSERT_GE(end, 0) << "the calls made more than " << kMostRequests << " requests";
    // Only a loss at the last connection's closing comes after the answer.
    for (int at : answeredAtTheLoss)
      EXPECT_GE(at, end - kClosingRequests) << "answered as the live server with the server gone at request " << at;
  }
}

}  // namespace
}  // namespace desktop
