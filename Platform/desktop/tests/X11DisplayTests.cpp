// A connection to a private X server that goes away: its user reads on a thread of its own
// inside the connection's use(), which ends in the Xlib call that finds the loss, before
// that call returns into Xlib; one log line tells it, and the connection then closes without
// waiting on the server. Threads sharing a connection take turns and none enters it after
// the loss; a server gone unnoticed is not asked to close; and a server gone at any request
// from the opening to the closing ends only the connection's user.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Mac/Common/tests/XServerLossSweep.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "testing/Patience.h"

namespace desktop {
namespace {

TEST(X11DisplayTest, AServerGoneEndsOnlyItsUserWithOneLineAndTheConnectionCloses) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  platform_log::testing::PlatformLogLines log;
  auto connection = X11Display::open(server.name(), "the test's reader");
  ASSERT_TRUE(connection);
  ::Display* display = connection->get();
  EXPECT_TRUE(connection->use([&] {
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
  })) << "the connection is held while its server runs";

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


// Four readers share one connection; the server ends while they ask it. Each reader's
// use() ends with the loss (none waits forever on the lock that the thread which found
// the loss keeps), and a use() after it runs nothing.
TEST(X11DisplayTest, ThreadsSharingAConnectionTakeTurnsAndNoneEntersItAfterTheLoss) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  platform_log::testing::PlatformLogLines log;
  auto connection = X11Display::open(server.name(), "the test's readers");
  ASSERT_TRUE(connection);
  // What the readers share outlives the test when one of them hangs.
  struct Readers {
    X11Display* connection;
    std::atomic<int> asked{0};
    std::atomic<int> ended{0};
    std::atomic<bool> ranAfterTheLoss{false};
  };
  auto readers = std::make_shared<Readers>();
  readers->connection = connection.get();
  constexpr int kReaders = 4;
  std::vector<std::thread> threads;
  for (int i = 0; i < kReaders; ++i)
    threads.emplace_back([readers] {
      X11Display& c = *readers->connection;
      ::Display* display = c.get();
      while (c.use([&] {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        ++readers->asked;
      })) {
      }
      ++readers->ended;
    });
  const auto abandon = [&] {
    for (auto& thread : threads) thread.detach();
    (void)connection.release();
  };
  if (!corv::testing::pollUntil([&] { return readers->asked.load() >= 100 * kReaders; },
                                "the readers to ask the server")) {
    abandon();
    FAIL() << "the readers asked " << readers->asked.load() << " times";
  }
  server.kill();
  if (!corv::testing::pollUntil([&] { return readers->ended.load() == kReaders; },
                                "every reader's use() to end at the loss")) {
    abandon();
    FAIL() << readers->ended.load() << " of " << kReaders << " readers ended: the others wait in Xlib";
  }
  for (auto& thread : threads) thread.join();

  std::atomic<bool> lateEnded{false}, lateHeld{true};
  std::thread late([readers, &lateEnded, &lateHeld] {
    lateHeld = readers->connection->use([&] {
      readers->ranAfterTheLoss = true;
      XSync(readers->connection->get(), False);
    });
    lateEnded = true;
  });
  if (!corv::testing::pollUntil([&] { return lateEnded.load(); }, "a use() after the loss to return")) {
    late.detach();
    abandon();
    FAIL() << "a use() after the loss waits in Xlib";
  }
  late.join();
  EXPECT_FALSE(lateHeld.load());
  EXPECT_FALSE(readers->ranAfterTheLoss.load()) << "a use() after the loss ran its calls";
  connection.reset();
  EXPECT_EQ(log.lines(), corv::testing::lossLines(server.name(), "the test's readers"));
}

// The server ends while no call is made: closing the connection sees the socket's end and
// sends nothing (XCloseDisplay would write to the gone server, wait for it, and return into
// Xlib after the loss, which the log would tell as a fault).
TEST(X11DisplayTest, AServerGoneUnnoticedIsNotAskedToClose) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  platform_log::testing::PlatformLogLines log;
  auto connection = X11Display::open(server.name(), "the test's reader");
  ASSERT_TRUE(connection);
  ::Display* display = connection->get();
  ASSERT_TRUE(connection->use([&] { XSync(display, False); }));
  server.kill();
  const int socket = ConnectionNumber(display);
  ASSERT_TRUE(corv::testing::pollUntil(
      [&] {
        pollfd end{socket, POLLRDHUP, 0};
        return poll(&end, 1, 0) > 0 && (end.revents & (POLLRDHUP | POLLHUP)) != 0;
      },
      "the connection's socket to show the server's end"));
  EXPECT_FALSE(connection->lost());
  connection.reset();
  EXPECT_EQ(log.lines(), corv::testing::lossLines(server.name(), "the test's reader"));
}

// The server goes away at each request in turn, from the first the opening makes to the
// last of the closing: every time only the user's calls end (the opening gives no
// connection, use() returns false, the closing keeps Xlib's record), with one line and no
// call returning into Xlib after the loss.
TEST(X11DisplayTest, AServerGoneAtAnyRequestFromOpeningToClosingEndsOnlyItsUser) {
  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  corv::testing::expectEachLossEndsOnlyTheCalls(server.name(), "the test's reader", [](const std::string& name) {
    auto connection = X11Display::open(name, "the test's reader");
    if (!connection) return false;
    ::Display* display = connection->get();
    const bool held = connection->use([&] {
      XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
      XSync(display, False);
    });
    EXPECT_EQ(held, !connection->lost());
    return held;
  });
}

}  // namespace
}  // namespace desktop
