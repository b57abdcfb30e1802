// A connection to a private X server that goes away: its user reads on a thread of its own
// inside the connection's use(), which ends in the Xlib call that finds the loss, before
// that call returns into Xlib; one log line tells it, and the connection then closes without
// waiting on the server.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <memory>
#include <string>
#include <thread>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/log/tests/PlatformLogLines.h"

namespace desktop {
namespace {

TEST(X11DisplayTest, AServerGoneEndsOnlyItsUserWithOneLineAndTheConnectionCloses) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  platform_log::testing::PlatformLogLines log;
  auto connection = X11Display::open(server.name(), "the test's reader");
  ASSERT_TRUE(connection);
  ::Display* display = connection->get();
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XSync(display, False);

  // The reader waits for events as the clipboard's does, until the connection is lost.
  bool held = true;
  bool returnedAfterTheLoss = false;
  std::thread reader([&] {
    held = connection->use([&] {
      for (;;) {
        while (XPending(display)) {
          XEvent event;
          XNextEvent(display, &event);
        }
        returnedAfterTheLoss = connection->lost();
        if (returnedAfterTheLoss) return;
        pollfd input{ConnectionNumber(display), POLLIN, 0};
        poll(&input, 1, -1);
      }
    });
  });
  EXPECT_TRUE(connection->use([&] { XSync(display, False); })) << "the connection is held while its server runs";
  server.kill();
  reader.join();
  EXPECT_FALSE(held);
  EXPECT_FALSE(returnedAfterTheLoss) << "the call that found the loss returned into its caller";
  EXPECT_TRUE(connection->lost());
  connection.reset();  // hung in Xlib's close of a lost connection

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "The X server of " + server.name() + " went away: the test's reader stops using it");
}

}  // namespace
}  // namespace desktop
