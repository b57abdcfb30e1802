/*
 * Exercises QtMainLoop with performed blocks, timers and pipe descriptors, from the loop's own
 * thread and from others. No test makes an application object: one QCoreApplication has to exist
 * before they run, which the separate test entry point sees to. Every run here is ended by stop(),
 * mostly from a callback, so a callback that does not come leaves the test hanging in run() rather
 * than failing a check.
 */
#include "Platform/runloop/QtMainLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace runloop {
namespace {

using namespace std::chrono_literals;

TEST(QtMainLoop, PerformsTimersAndStop) {
  QtMainLoop loop;
  std::vector<std::string> order;
  loop.perform([&] { order.push_back("first perform"); });
  loop.perform([&] { order.push_back("second perform"); });
  auto cancelled = loop.addTimer(0ms, [&] { order.push_back("cancelled timer"); });
  cancelled->cancel();
  EXPECT_FALSE(cancelled->active());
  // A timer whose reference is dropped still fires.
  loop.addTimer(0ms, [&] {
    order.push_back("dropped timer");
    loop.perform([&] {
      EXPECT_TRUE(loop.isCurrent());
      order.push_back("stop");
      loop.stop();
    });
  });
  loop.run();
  // Performs run in the order asked; the timer's place among them is Qt's to choose.
  std::vector<std::string> performs;
  // Filters out the two blocks whose relative order is fixed, leaving aside the timer's entry,
  // which may fall anywhere among them.
  for (const std::string& entry : order) {
    if (entry.ends_with("perform")) performs.push_back(entry);
  }
  EXPECT_EQ(performs, (std::vector<std::string>{"first perform", "second perform"}));
  EXPECT_EQ(std::count(order.begin(), order.end(), "dropped timer"), 1);
  EXPECT_EQ(std::count(order.begin(), order.end(), "cancelled timer"), 0);
  // The stopping block is queued by the timer's callback, behind both earlier blocks, so they have
  // run by the time it ends the run.
  EXPECT_EQ(order.back(), "stop");
}

TEST(QtMainLoop, RepeatingTimerUntilCancelled) {
  QtMainLoop loop;
  int fired = 0;
  SourceRef timer;
  timer = loop.addTimer(0ms, [&] {
    if (++fired == 3) {
      timer->cancel();
      // Stopping from a later block keeps the loop going for a moment after the timer has
      // cancelled itself in its own callback.
      loop.perform([&] { loop.stop(); });
    }
  }, 1ms);
  loop.run();
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->active());
}

TEST(QtMainLoop, ReadableDescriptor) {
  QtMainLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string read;
  SourceRef source = loop.addFd(fds[0], kReadable, [&](unsigned events) {
    EXPECT_TRUE(events & kReadable);
    char buffer[16];
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // A failed read gives -1, which would turn into a huge length as size_t; clamping it to 0
    // appends nothing.
    read.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    source->cancel();
    loop.stop();
  });
  // The bytes are in the pipe before run() starts, and all 7 fit the 16-byte buffer, so one
  // callback reads everything and can stop the loop.
  ASSERT_EQ(::write(fds[1], "made-up", 7), 7);
  loop.run();
  EXPECT_EQ(read, "made-up");
  EXPECT_FALSE(source->active());
  ::close(fds[0]);
  ::close(fds[1]);
}

// The stop is remembered until run() is called, and it wins over a block that was queued before
// it.
TEST(QtMainLoop, AStopBeforeRunReturnsAtOnce) {
  QtMainLoop loop;
  bool ran = false;
  loop.perform([&] { ran = true; });
  loop.stop();
  loop.run();
  EXPECT_FALSE(ran);
}

TEST(QtMainLoop, SourcesAddedAndCancelledFromAnotherThread) {
  QtMainLoop loop;
  std::atomic<bool> cancelledFired{false};
  // A plain bool is enough: it is written in a callback on the loop's thread and read by that same
  // thread after run(). The flag above is atomic because its timer is made on another thread.
  bool firedOnLoop = false;
  std::thread other([&] {
    // Cancelled before it could fire: it never runs.
    SourceRef cancelled = loop.addTimer(std::chrono::hours(1), [&] { cancelledFired = true; });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->active());
    // Added off the loop's thread, yet the callback has to run on it, which isCurrent() confirms.
    loop.addTimer(0ms, [&] {
      firedOnLoop = loop.isCurrent();
      loop.stop();
    });
  });
  loop.run();
  other.join();
  EXPECT_TRUE(firedOnLoop);
  EXPECT_FALSE(cancelledFired);
}

TEST(QtMainLoop, BlocksPerformedFromManyThreadsRunInEachThreadsOrder) {
  QtMainLoop loop;
  constexpr int kThreads = 4, kBlocks = 200;
  // Blocks run one at a time on the loop's thread, so they can append here without a lock although
  // four threads queue them.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks; ++i)
        loop.perform([&, t, i] {
          seen[t].push_back(i);
          // The 800th block (4 threads of 200) ends the run, whichever thread queued it, so none
          // is still waiting when the lists are checked.
          if (++done == kThreads * kBlocks) loop.stop();
        });
    });
  loop.run();
  for (auto& thread : threads) thread.join();
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<size_t>(kBlocks));
    // Each thread queued 0 to 199 in rising order, so a sorted list shows that its order was kept.
    // How the threads interleave is left open.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  }
}

TEST(QtMainLoop, ASourceCancelledFromAnotherThreadAfterTheLoopWentDoesNothing) {
  // Declared outside the block so that it outlives the loop; both the cancel and the release of
  // the last reference here come after the loop has gone.
  SourceRef timer;
  {
    QtMainLoop loop;
    timer = loop.addTimer(std::chrono::hours(1), [] { FAIL() << "fired"; });
  }
  // As at the process's exit: the object holding the timer goes after the loop.
  std::thread([&] { timer->cancel(); }).join();
  EXPECT_FALSE(timer->active());
  timer.reset();
}

TEST(QtMainLoop, StopFromAnotherThreadEndsTheRun) {
  QtMainLoop loop;
  std::thread other;
  // Starting the thread from a block makes sure that the loop is already running when the stop
  // arrives.
  loop.perform([&] { other = std::thread([&] { loop.stop(); }); });
  loop.run();  // returns only through the other thread's stop
  other.join();
  EXPECT_FALSE(loop.isCurrent());
}

TEST(QtMainLoop, HangupOfThePeerIsReported) {
  QtMainLoop loop;
  int fds[2];
  // With the writer closed before the source is added and nothing ever written, the hangup is the
  // sole event that can wake the callback.
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  unsigned seen = 0;
  SourceRef source = loop.addFd(fds[0], kReadable, [&](unsigned events) {
    seen = events;
    source->cancel();
    loop.stop();
  });
  loop.run();
  EXPECT_TRUE(seen & kHangup);
  ::close(fds[0]);
}

// Both the loop's own isCurrent() and the static current() are checked, the latter having to name
// this very loop.
TEST(QtMainLoop, IsCurrentOnlyInsideRun) {
  QtMainLoop loop;
  EXPECT_FALSE(loop.isCurrent());
  EXPECT_EQ(RunLoop::current(), nullptr);
  bool inside = false;
  loop.perform([&] {
    inside = loop.isCurrent() && RunLoop::current() == &loop;
    loop.stop();
  });
  loop.run();
  EXPECT_TRUE(inside);
}

}  // namespace
}  // namespace runloop
