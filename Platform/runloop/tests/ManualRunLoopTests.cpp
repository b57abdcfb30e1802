/*
 * Puts ManualRunLoop through the shared contract suite, then drives it step by step on a FakeClock
 * that the test moves by hand. Callbacks log their name with the loop's time in milliseconds since
 * the start, so one comparison checks both order and timing without real waiting.
 */
#include "Platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include "Platform/runloop/tests/LoopContractTests.h"

namespace runloop::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Manual, LoopContract, ManualRunLoop);

class ManualLoop : public ::testing::Test {
 protected:
  // Declared before the loop, which is built on it and so is destroyed first.
  FakeClock clock;
  ManualRunLoop loop{clock};
  std::vector<std::string> log;
  auto record(std::string what) {
    return [this, what] { log.push_back(what + "@" + std::to_string((loop.now() - start) / 1ms)); };
  }
  TimePoint start = clock.now();
};

TEST_F(ManualLoop, AdvanceFiresTimersAtTheirOwnTimeInOrder) {
  auto a = loop.addTimer(30ms, record("a"));
  auto b = loop.addTimer(10ms, record("b"), 15ms);
  auto c = loop.addTimer(10ms, record("c"));  // same due time as b: added later, fires later
  EXPECT_EQ(loop.advance(9ms), 0u);
  EXPECT_TRUE(log.empty());
  // Brings the time to 40ms, but the clock stops at each due time on the way: b fires at 10, 25
  // and 40, and every callback sees its own time rather than 40.
  loop.advance(31ms);
  EXPECT_EQ(log, (std::vector<std::string>{"b@10", "c@10", "b@25", "a@30", "b@40"}));
  EXPECT_EQ(clock.now() - start, 40ms);
  EXPECT_EQ(loop.activeTimers(), 1u);  // b repeats
  b->cancel();
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(ManualLoop, StepRunsOnlyWhatIsDue) {
  auto timer = loop.addTimer(5ms, record("t"));
  loop.perform(record("p"));
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"p@0"});
  // Moving the clock directly runs nothing; the timer, now due, waits for the next runOnce().
  clock.advance(5ms);
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"p@0", "t@5"}));
  EXPECT_EQ(loop.runOnce(), 0u);
}

TEST_F(ManualLoop, PerformQueuedByAPerformWaitsForTheNextStep) {
  loop.perform([&] { loop.perform(record("inner")); });
  // Counts the outer block alone. The inner one was queued during the step and stays pending.
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(loop.pendingPerforms(), 1u);
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"inner@0"});
}

TEST_F(ManualLoop, ExceptionFromABlockLosesNoOtherBlock) {
  loop.perform([] { throw std::runtime_error("boom"); });
  loop.perform(record("after"));
  EXPECT_THROW(loop.runOnce(), std::runtime_error);
  // The block that threw is used up and does not run again; the one behind it is still queued.
  EXPECT_EQ(loop.pendingPerforms(), 1u);
  loop.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"after@0"});
}

TEST_F(ManualLoop, RunMovesTheClockToTheNextTimerInsteadOfWaiting) {
  auto timer = loop.addTimer(1h, record("late"));
  loop.run();
  EXPECT_EQ(log, std::vector<std::string>{"late@3600000"});
}

TEST_F(ManualLoop, FdReadyInAStepWithoutWaiting) {
  Pipe pipe;
  std::string got;
  auto source = loop.addFd(pipe.reader(), kReadable, [&](unsigned) { got += pipe.readSome(); });
  // With an empty pipe the step returns 0 instead of waiting for data.
  EXPECT_EQ(loop.runOnce(), 0u);
  pipe.write("hi");
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(got, "hi");
  source->cancel();
  EXPECT_EQ(loop.activeFdSources(), 0u);
}

TEST(FakeClock, NeverGoesBack) {
  FakeClock clock;
  TimePoint start = clock.now();
  clock.advance(5ms);
  // Setting an earlier time and advancing by a negative amount are both ignored, so the clock
  // stays at 5ms.
  clock.set(start);
  clock.advance(-1ms);
  EXPECT_EQ(clock.now() - start, 5ms);
  clock.set(start + 1s);
  EXPECT_EQ(clock.now() - start, 1s);
}

}  // namespace
}  // namespace runloop::testing
