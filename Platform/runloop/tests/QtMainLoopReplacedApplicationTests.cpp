// The Qt loop while the process's application is replaced under it (as a window process
// does when its display went away and another came): descriptors, performed blocks and
// timers go on through the replacement, a timer with the time it had left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>

#include "Platform/runloop/QtMainLoop.h"

namespace runloop {
namespace {

using namespace std::chrono_literals;

class QtMainLoopReplacedApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    application = std::make_unique<QCoreApplication>(argc, argv);
    ASSERT_EQ(::pipe(fds), 0);
  }
  void TearDown() override {
    ::close(fds[0]);
    ::close(fds[1]);
    application.reset();
  }
  // The replacement: the present application goes, the next is made.
  void replace() {
    application.reset();
    application = std::make_unique<QCoreApplication>(argc, argv);
    ++replacements;
  }

  char name[16] = "loop-tests";
  char* argv[2] = {name, nullptr};
  int argc = 1;
  std::unique_ptr<QCoreApplication> application;
  int fds[2] = {-1, -1};
  int replacements = 0;
};

TEST_F(QtMainLoopReplacedApplication, SourcesMadeBeforeGoOnAfterTheApplicationIsReplacedInsideRun) {
  auto loop = std::make_unique<QtMainLoop>();
  const QCoreApplication* first = application.get();
  int reads = 0, repeats = 0, performedAfter = 0;
  bool hourFired = false, shortFired = false;
  // Ends the run once everything came through, whichever comes last (on a busy machine the
  // short timer may fire before the replacement, the performed block before the read).
  auto finish = [&] {
    if (shortFired && reads == 1 && performedAfter == 1 && repeats > 0) loop->stop();
  };
  SourceRef readable = loop->addFd(fds[0], kReadable, [&](unsigned revents) {
    EXPECT_TRUE(revents & kReadable);
    char byte = 0;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ++reads;
    finish();
  });
  SourceRef hour = loop->addTimer(1h, [&] { hourFired = true; });
  SourceRef repeating = loop->addTimer(0ms, [&] {
    ++repeats;
    finish();
  }, 1ms);
  // Made before, due after the replacement (on an idle machine).
  loop->addTimer(20ms, [&] {
    shortFired = true;
    finish();
  });
  loop->addTimer(0ms, [&] {
    loop->replaceApplication([&] { replace(); });
    // Still the first application until this callback is done.
    EXPECT_EQ(QCoreApplication::instance(), first);
    EXPECT_EQ(replacements, 0);
  });
  loop->addTimer(0ms, [&] {}, 0ms);  // a timer done before the replacement stays done
  SourceRef watcher = loop->addTimer(0ms, [&] {
    if (replacements == 0) return;
    watcher->cancel();
    repeats = 0;
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop->perform([&] {
      ++performedAfter;
      finish();
    });
  }, 1ms);
  loop->run();
  EXPECT_EQ(replacements, 1);
  EXPECT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(readable->active());
  EXPECT_EQ(reads, 1);
  EXPECT_GT(repeats, 0);
  EXPECT_TRUE(hour->active());
  EXPECT_FALSE(hourFired);
  loop.reset();
}

TEST_F(QtMainLoopReplacedApplication, OutsideRunTheReplacementIsAtOnceAndAStopAskedMeanwhileWins) {
  QtMainLoop loop;
  int fired = 0;
  loop.addTimer(0ms, [&] { ++fired; });
  loop.replaceApplication([&] { replace(); });
  EXPECT_EQ(replacements, 1);
  loop.addTimer(0ms, [&] {
    ++fired;
    loop.replaceApplication([&] { replace(); });
    loop.stop();
  });
  loop.run();
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(replacements, 1);
}

}  // namespace
}  // namespace runloop
