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
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Platform/desktop/IdleTime.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/PointerAcceleration.h"
#include "Platform/desktop/X11Workspace.h"
#include "Platform/desktop/XkbInputSources.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace desktop {
namespace {

struct User {
  const char* name;  // as the log names it
  // The user's calls on `display`: true when they answered as the live server does.
  std::function<bool(const std::string& display)> calls;
  // The last requests whose loss the calls cannot see before they answer.
  int requestsAfterTheAnswer = corv::testing::kClosingRequests;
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
       },
       // The last is the client message to the window manager, which no reply follows.
       corv::testing::kClosingRequests + 1},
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
         runloop::ManualRunLoop loop;  // its changes are not followed here
         auto setting = LeftHandedSetting::createX11(loop, display);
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
  for (const User& user : users())
    corv::testing::expectEachLossEndsOnlyTheCalls(server.name(), user.name, user.calls, user.requestsAfterTheAnswer);
}

}  // namespace
}  // namespace desktop
