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
#include "Mac/Common/tests/XServerGoneAtRequest.h"
#include "Platform/log/tests/PlatformLogLines.h"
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
  constexpr int kMostRequests = 64;
  // XCloseDisplay's own: the default graphics context's freeing and the sync after it.
  constexpr int kClosingRequests = 2;
  for (const User& user : users) {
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
}  // namespace pointing
