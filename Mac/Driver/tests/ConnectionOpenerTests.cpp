#include "Mac/Driver/ConnectionOpener.h"

#include <gtest/gtest.h>

#include "Mac/Driver/FakeDriver.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace driverclient {
namespace {

TEST(ConnectionOpener, AttemptsEveryTwentyFiveMillisecondsAHundredTimes) {
  using namespace std::chrono_literals;
  struct Case {
    runloop::Duration attachAfter;
    bool connected;
    int attempts;
    runloop::Duration doneAfter;
  } cases[] = {
      {0ms, true, 1, 0ms},
      {25ms, true, 2, 25ms},
      {99 * 25ms, true, 100, 99 * 25ms},   // the 100th attempt is used
      {100 * 25ms, false, 100, 100 * 25ms},  // one more pause after it, then no more
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachAfter.count());
    runloop::ManualRunLoop loop;
    const auto start = loop.now();
    FakeDriver::Script script;
    script.attachAt = start + c.attachAfter;
    auto driver = std::make_shared<FakeDriver>(loop, nullptr, script);
    bool done = false;
    bool connected = false;
    runloop::TimePoint doneAt{};
    ConnectionOpener opener(loop, driver, [&](std::unique_ptr<Connection> connection) {
      done = true;
      connected = connection != nullptr;
      doneAt = loop.now();
    });
    opener.start();
    loop.advance(3s);
    EXPECT_TRUE(done);
    EXPECT_EQ(connected, c.connected);
    EXPECT_EQ(driver->openAttempts(), c.attempts);
    EXPECT_EQ(doneAt - start, c.doneAfter);
    EXPECT_EQ(loop.activeTimers(), 0u);
  }
}

TEST(ConnectionOpener, CancelledOpenerNeitherRetriesNorReports) {
  runloop::ManualRunLoop loop;
  FakeDriver::Script script;
  script.attachAt = loop.now() + std::chrono::seconds(1);
  auto driver = std::make_shared<FakeDriver>(loop, nullptr, script);
  bool done = false;
  ConnectionOpener opener(loop, driver, [&](std::unique_ptr<Connection>) { done = true; });
  opener.start();
  opener.cancel();
  loop.advance(std::chrono::seconds(3));
  EXPECT_FALSE(done);
  EXPECT_EQ(driver->openAttempts(), 1);
}

}  // namespace
}  // namespace driverclient
