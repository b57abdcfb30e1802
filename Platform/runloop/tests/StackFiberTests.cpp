#include "Platform/runloop/StackFiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/runloop/AsioRunLoop.h"

namespace runloop {
namespace {

TEST(StackFiber, RunsUntilItSuspendsAndGoesOnWhereItStoppedWithItsLocals) {
  std::vector<std::string> steps;
  StackFiber* seenInside = nullptr;
  StackFiber fiber([&] {
    std::string local = "kept";
    seenInside = StackFiber::current();
    steps.push_back("first");
    seenInside->suspend();
    steps.push_back("second " + local);
    seenInside->suspend();
    steps.push_back("third");
  });
  EXPECT_FALSE(fiber.started());
  EXPECT_FALSE(fiber.resume());
  EXPECT_EQ(seenInside, &fiber);
  EXPECT_EQ(StackFiber::current(), nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(fiber.resume());
  EXPECT_EQ(steps.back(), "second kept");
  EXPECT_TRUE(fiber.resume());
  EXPECT_TRUE(fiber.finished());
  EXPECT_EQ(steps.size(), 3u);
  // Resuming a finished fiber runs nothing again.
  EXPECT_TRUE(fiber.resume());
  EXPECT_EQ(steps.size(), 3u);
}

TEST(StackFiber, AnExceptionTheWorkLetsEscapeEndsItAndReachesTheResumer) {
  StackFiber fiber([] {
    StackFiber::current()->suspend();
    throw std::runtime_error("setup step failed");
  });
  EXPECT_FALSE(fiber.resume());
  try {
    fiber.resume();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "setup step failed");
  }
  EXPECT_TRUE(fiber.finished());
}

TEST(StackFiber, AFiberResumedFromAnotherFiberReturnsToIt) {
  std::vector<int> order;
  StackFiber inner([&] {
    order.push_back(2);
    StackFiber::current()->suspend();
    order.push_back(4);
  });
  StackFiber outer([&] {
    order.push_back(1);
    inner.resume();
    EXPECT_EQ(StackFiber::current(), &outer);
    order.push_back(3);
    StackFiber::current()->suspend();
    inner.resume();
    order.push_back(5);
  });
  EXPECT_FALSE(outer.resume());
  EXPECT_TRUE(outer.resume());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

// The pattern the agent's loop uses: the work suspends where it waits for another thread,
// whose result is handed back through a block the loop performs, which resumes it.
TEST(StackFiber, WorkWaitingForAnotherThreadIsResumedByTheLoopThatServesOtherBlocksMeanwhile) {
  AsioRunLoop loop(AsioRunLoop::WhenIdle::kKeepRunning);
  std::vector<int> results;
  int servedMeanwhile = 0;
  std::vector<std::thread> workers;
  StackFiber* fiber = nullptr;
  StackFiber work([&] {
    for (int i = 0; i < 20; ++i) {
      int value = 0;
      workers.emplace_back([&loop, &value, &fiber, &servedMeanwhile, i] {
        value = i * i;
        // Another block for the loop, then the one that resumes the work.
        loop.perform([&servedMeanwhile] { ++servedMeanwhile; });
        loop.perform([&fiber] { fiber->resume(); });
      });
      StackFiber::current()->suspend();
      results.push_back(value);
      EXPECT_EQ(servedMeanwhile, i + 1);
    }
    loop.stop();
  });
  fiber = &work;
  loop.perform([&] { work.resume(); });
  loop.run();
  for (auto& worker : workers) worker.join();
  ASSERT_TRUE(work.finished());
  ASSERT_EQ(results.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(results[i], i * i);
  EXPECT_EQ(servedMeanwhile, 20);
}

}  // namespace
}  // namespace runloop
