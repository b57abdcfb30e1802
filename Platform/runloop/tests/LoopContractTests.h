/*
 * Defines a type-parameterized GoogleTest suite that pins down how a run loop treats performed
 * blocks, timers, descriptors, stop and cancel. Each implementation's test file includes it and
 * instantiates the suite with its own loop type. A test adds its sources, calls run() on the
 * test's own thread and then checks what the callbacks recorded. Since run() returns once no
 * source or block is left, many tests end by cancelling their last source, and a source wrongly
 * kept alive shows up as a hang.
 */
#pragma once
// Behaviour every RunLoop implementation shares, run against each of them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/runloop/RunLoop.h"

namespace runloop::testing {

using namespace std::chrono_literals;

// Owns both ends of a pipe, giving the tests a descriptor whose readiness they control.
struct Pipe {
  Pipe() {
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    closeWriter();
    if (fds[0] >= 0) ::close(fds[0]);
  }
  // Setting the descriptor to -1 makes a second call harmless. The destructor calls this again,
  // and by then the closed number could belong to another open file.
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  // ASSERT_EQ returns from this function alone; after a failed write the test is marked as failed
  // but goes on.
  void write(const std::string& bytes) const { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Makes a single read of at most 64 bytes. It blocks while the pipe is empty and the writer is
  // open, and gives an empty string at end of file or on an error.
  std::string readSome() const {
    char buffer[64];
    auto got = ::read(fds[0], buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, size_t(got)) : std::string();
  }
  int fds[2] = {-1, -1};
};

// The loop is a member built without arguments, so a type under test needs a default constructor,
// and every test starts with a fresh loop.
template <typename Loop>
class LoopContract : public ::testing::Test {
 protected:
  Loop loop;
};

TYPED_TEST_SUITE_P(LoopContract);

// The first run() has nothing to do and must return; the second shows that the loop can still be
// used after that.
TYPED_TEST_P(LoopContract, RunReturnsAtOnceWhenNothingIsLeft) {
  this->loop.run();
  bool ran = false;
  this->loop.perform([&] { ran = true; });
  this->loop.run();
  EXPECT_TRUE(ran);
}

TYPED_TEST_P(LoopContract, StopBeforeRunIsStickyForOneRun) {
  bool ran = false;
  this->loop.perform([&] { ran = true; });
  this->loop.stop();
  this->loop.run();
  EXPECT_FALSE(ran) << "a stop before run() makes run() return at once";
  this->loop.run();
  EXPECT_TRUE(ran) << "run() clears the stop on return";
}

// stop() ends the run after the current callback, while the timer is still armed. The next run()
// picks it up, and a one-shot timer is inactive once it has fired.
TYPED_TEST_P(LoopContract, StopFromCallbackEndsRunAndKeepsTheRest) {
  std::vector<int> order;
  this->loop.perform([&] {
    order.push_back(1);
    this->loop.stop();
  });
  auto timer = this->loop.addTimer(1ms, [&] { order.push_back(2); });
  this->loop.run();
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_TRUE(timer->active());
  this->loop.run();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(timer->active());
}

// Block 0 queues its inner block when 1 to 4 are already waiting, so 100 goes behind them instead
// of running nested or next.
TYPED_TEST_P(LoopContract, PerformsRunInOrderOfTheCalls) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i)
    this->loop.perform([&, i] {
      order.push_back(i);
      if (i == 0) this->loop.perform([&] { order.push_back(100); });
    });
  this->loop.run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 100}));
}

// The loop counts as current just while run() is on the stack, and current() is back to nullptr
// afterwards.
TYPED_TEST_P(LoopContract, IsCurrentAndCurrentOnlyInsideRun) {
  EXPECT_FALSE(this->loop.isCurrent());
  EXPECT_EQ(RunLoop::current(), nullptr);
  bool inside = false;
  RunLoop* seen = nullptr;
  this->loop.perform([&] {
    inside = this->loop.isCurrent();
    seen = RunLoop::current();
  });
  this->loop.run();
  EXPECT_TRUE(inside);
  EXPECT_EQ(seen, &this->loop);
  EXPECT_EQ(RunLoop::current(), nullptr);
}

TYPED_TEST_P(LoopContract, TimersFireInOrderOfDueTime) {
  std::vector<int> order;
  const TimePoint start = this->loop.now();
  // Delays counted from one instant, so the time spent adding cannot reorder them; the
  // steps are wide enough that a thread preempted between reading the clock and arming
  // the timer on a loaded machine does not reorder them either.
  constexpr Duration step = 40ms;
  // Turns an offset from start into a delay from now: if 5ms have gone by when t1 is added, its
  // delay is 35ms. For t0 the result is zero or negative, which has to count as due at once.
  auto at = [&](Duration offset) { return start + offset - this->loop.now(); };
  auto t3 = this->loop.addTimer(at(3 * step), [&] { order.push_back(3); });
  auto t1 = this->loop.addTimer(at(1 * step), [&] { order.push_back(1); });
  auto t2 = this->loop.addTimer(at(2 * step), [&] { order.push_back(2); });
  auto t0 = this->loop.addTimer(at(0 * step), [&] { order.push_back(0); });
  this->loop.run();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // The last timer is due at 120ms, and run() cannot return before it has fired.
  EXPECT_GE(this->loop.now() - start, 3 * step);
  for (auto& timer : {t0, t1, t2, t3}) EXPECT_FALSE(timer->active());
}

TYPED_TEST_P(LoopContract, RepeatingTimerFiresUntilCancelledFromItsOwnCallback) {
  int fires = 0;
  std::vector<TimePoint> when;
  SourceRef timer;
  // Read before the timer is added, so the lower bounds checked below hold however long adding
  // takes.
  TimePoint start = this->loop.now();
  timer = this->loop.addTimer(
      1ms,
      [&] {
        when.push_back(this->loop.now());
        if (++fires == 4) timer->cancel();
      },
      2ms);
  this->loop.run();  // returns only because the timer cancelled itself
  EXPECT_EQ(fires, 4);
  EXPECT_FALSE(timer->active());
  ASSERT_EQ(when.size(), 4u);
  // The first delay is 1ms and the interval 2ms, so the four fires may come no earlier than 1, 3,
  // 5 and 7ms after start. Lateness is not checked, as a busy machine can cause it.
  for (size_t i = 0; i < when.size(); ++i) EXPECT_GE(when[i] - start, 1ms + int(i) * 2ms) << "never early: fire " << i;
  timer->cancel();  // idempotent
}

// All three timers are due at once, so the loop may already have picked the second when the first
// cancels it. The cancel must still hold, and the third must not be lost with it.
TYPED_TEST_P(LoopContract, CallbackMayCancelAnotherDueSource) {
  std::vector<int> order;
  // Declared ahead of the first timer, whose callback refers to it; it is assigned before run(),
  // and so before that callback can use it.
  SourceRef second;
  auto first = this->loop.addTimer(0ms, [&] {
    order.push_back(1);
    second->cancel();
  });
  second = this->loop.addTimer(0ms, [&] { order.push_back(2); });
  auto third = this->loop.addTimer(0ms, [&] { order.push_back(3); });
  this->loop.run();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TYPED_TEST_P(LoopContract, CancelledTimerNeverFires) {
  bool fired = false;
  auto timer = this->loop.addTimer(1ms, [&] { fired = true; });
  timer->cancel();
  EXPECT_FALSE(timer->active());
  this->loop.run();
  EXPECT_FALSE(fired);
}

TYPED_TEST_P(LoopContract, FdSourceReportsReadableWhileDataRemains) {
  Pipe pipe;
  pipe.write("ab");
  std::vector<unsigned> seen;
  std::string got;
  SourceRef source;
  source = this->loop.addFd(pipe.reader(), kReadable, [&](unsigned revents) {
    seen.push_back(revents);
    char byte;
    ASSERT_EQ(::read(pipe.reader(), &byte, 1), 1);  // one byte per call: level-triggered
    got += byte;
    if (got.size() == 2) source->cancel();
  });
  this->loop.run();
  EXPECT_EQ(got, "ab");
  // The comparison is exact: the writer is still open, so no hangup bit may be mixed in.
  EXPECT_EQ(seen, (std::vector<unsigned>{kReadable, kReadable}));
  EXPECT_FALSE(source->active());
  // The loop never closes the descriptor it watched.
  pipe.write("c");
  EXPECT_EQ(pipe.readSome(), "c");
}

// Data that arrives while the loop waits, more than the callback takes in one call: the
// callback runs again for the rest without anything new arriving.
TYPED_TEST_P(LoopContract, FdSourceCallsAgainForDataLeftFromOneArrival) {
  Pipe pipe;
  std::string got;
  SourceRef source;
  source = this->loop.addFd(pipe.reader(), kReadable, [&](unsigned) {
    char byte;
    ASSERT_EQ(::read(pipe.reader(), &byte, 1), 1);
    got += byte;
    if (got.size() == 3) source->cancel();
  });
  // Written from a timer, so the source is already being watched with an empty pipe when the three
  // bytes arrive together.
  auto writer = this->loop.addTimer(std::chrono::milliseconds(1), [&] { pipe.write("xyz"); });
  this->loop.run();
  EXPECT_EQ(got, "xyz");
}

// The source asks for kReadable alone; a hangup is reported without being asked for. Other bits
// may come with it, hence the mask in the check.
TYPED_TEST_P(LoopContract, FdSourceReportsHangup) {
  Pipe pipe;
  pipe.closeWriter();
  unsigned seen = 0;
  SourceRef source;
  source = this->loop.addFd(pipe.reader(), kReadable, [&](unsigned revents) {
    seen = revents;
    source->cancel();
  });
  this->loop.run();
  EXPECT_TRUE(seen & kHangup);
}

// An empty pipe has room, so its writing end is ready at once and the first call can cancel.
TYPED_TEST_P(LoopContract, FdSourceReportsWritable) {
  Pipe pipe;
  unsigned seen = 0;
  SourceRef source;
  source = this->loop.addFd(pipe.writer(), kWritable, [&](unsigned revents) {
    seen = revents;
    source->cancel();
  });
  this->loop.run();
  EXPECT_EQ(seen, kWritable);
}

TYPED_TEST_P(LoopContract, PerformFromAnotherThreadWakesTheLoop) {
  Pipe idle;  // never written: keeps the loop waiting
  bool readable = false;
  // This source is what keeps run() from returning before the other thread has queued its block.
  // Cancelling it there leaves nothing, and run() ends.
  auto source = this->loop.addFd(idle.reader(), kReadable, [&](unsigned) { readable = true; });
  std::atomic<bool> performed{false};
  std::thread other([&] {
    this->loop.perform([&] {
      performed = true;
      EXPECT_TRUE(this->loop.isCurrent());
      source->cancel();
    });
  });
  this->loop.run();
  other.join();
  EXPECT_TRUE(performed);
  EXPECT_FALSE(readable);
}

TYPED_TEST_P(LoopContract, StopAndCancelFromAnotherThread) {
  Pipe idle;
  auto source = this->loop.addFd(idle.reader(), kReadable, [](unsigned) {});
  std::atomic<bool> started{false};
  // The flag is set by a block, so the other thread's stop() falls inside the run rather than
  // before it.
  this->loop.perform([&] { started = true; });
  std::thread other([&] {
    while (!started) std::this_thread::yield();
    this->loop.stop();
  });
  this->loop.run();
  other.join();
  // A stop ends the run but leaves the sources in place.
  EXPECT_TRUE(source->active());

  // A cancel from another thread removes the last source: run() then returns by itself.
  std::thread canceller([&] { source->cancel(); });
  canceller.join();
  EXPECT_FALSE(source->active());
  this->loop.run();
}

TYPED_TEST_P(LoopContract, BeforeWaitingHookRunsWhenTheLoopIsIdle) {
  Pipe pipe;
  int hooks = 0;
  std::string got;
  SourceRef source;
  source = this->loop.addFd(pipe.reader(), kReadable, [&](unsigned) {
    got += pipe.readSome();
    source->cancel();
  });
  // Nothing else writes to the pipe, so without the hook the loop would wait forever. The write
  // comes just before the wait and must not be missed by it.
  this->loop.setBeforeWaiting([&] {
    if (++hooks == 1) pipe.write("x");  // the loop waits after this: the data wakes it
  });
  this->loop.run();
  EXPECT_EQ(got, "x");
  // How many times a loop goes idle is its own affair, so there is no upper bound.
  EXPECT_GE(hooks, 1);
  // The loop is a fixture member and outlives the locals this hook refers to, so the hook is taken
  // out before they go.
  this->loop.setBeforeWaiting(nullptr);
}

// A new test has to be added to this list as well; GoogleTest stops the program with an error when
// a defined one is left out.
REGISTER_TYPED_TEST_SUITE_P(LoopContract, RunReturnsAtOnceWhenNothingIsLeft, StopBeforeRunIsStickyForOneRun,
                            StopFromCallbackEndsRunAndKeepsTheRest, PerformsRunInOrderOfTheCalls,
                            IsCurrentAndCurrentOnlyInsideRun, TimersFireInOrderOfDueTime,
                            RepeatingTimerFiresUntilCancelledFromItsOwnCallback, CallbackMayCancelAnotherDueSource,
                            CancelledTimerNeverFires, FdSourceReportsReadableWhileDataRemains, FdSourceCallsAgainForDataLeftFromOneArrival,
                            FdSourceReportsHangup, FdSourceReportsWritable, PerformFromAnotherThreadWakesTheLoop,
                            StopAndCancelFromAnotherThread, BeforeWaitingHookRunsWhenTheLoopIsIdle);

}  // namespace runloop::testing
