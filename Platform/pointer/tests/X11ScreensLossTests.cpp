// The screens and the pointer of an X11 desktop, their server gone at each request they
// make in turn (from the opening's first to the closing's last): the calls answer as
// without a server (unless the loss came only at the closing, after the answer), the
// process goes on, and one line of the log tells the loss, none a call that returned into
// Xlib after it. The same calls on the live server answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Platform/pointer/X11PointerControl.h"
#include "Platform/pointer/X11Screens.h"

namespace pointing {
namespace {

struct User {
  const char* name;  // as the log names it
  // The user's calls on `display`: true when they answered as the live server does.
  std::function<bool(const std::string& display)> calls;
};

TEST(X11ScreensLossTest, AServerGoneAtAnyRequestEndsOnlyTheCallWithOneLine) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  const std::vector<User> users{
      {"the screen reader",
       [](const std::string& display) {
         X11Screens screens(display);
         const bool monitors = !screens.monitors().empty();
         return screens.pointerPosition().has_value() && monitors;
       }},
      {"the pointer control",
       [](const std::string& display) {
         // No key is held either way: the warp after the question tells whether it was answered.
         X11PointerControl pointer(display);
         const bool warped = pointer.Warp(Position{10, 20});
         const bool held = pointer.IsControlHeld();
         return pointer.Warp(Position{30, 40}) && warped && !held;
       }},
  };
  for (const User& user : users) corv::testing::expectEachLossEndsOnlyTheCalls(server.name(), user.name, user.calls);
}

}  // namespace
}  // namespace pointing
