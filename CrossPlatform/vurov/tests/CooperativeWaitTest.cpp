// Waits for futures on a thread with a cooperative waiter: a ready future is taken without
// suspending; a pending one suspends through the waiter (again after a wake that found it
// still pending) and its completion, on another thread, calls the waker; an abandoned wait
// leaves the waiting call with the waiter's exception, and the later completion still
// calls the waker safely; the wait for the library's self-ending threads suspends too.

#include "CrossPlatform/vurov/Source/CooperativeWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"

namespace vurov {
namespace {

// Stands for the loop the waiting code gives the thread back to: each suspension runs the
// next scripted action instead.
class ScriptedWaiter : public cooperative_waiter {
 public:
  explicit ScriptedWaiter(std::function<void(int suspension)> action) : action_(std::move(action)) {
    previous_ = set_cooperative_waiter(this);
  }
  ~ScriptedWaiter() override { set_cooperative_waiter(previous_); }

  std::function<void()> make_waker() override {
    auto wakes = wakes_;
    return [wakes] { ++*wakes; };
  }
  void suspend() override { action_(++suspensions_); }

  int suspensions() const { return suspensions_; }
  const std::shared_ptr<std::atomic<int>>& wakes() const { return wakes_; }

 private:
  std::function<void(int)> action_;
  int suspensions_ = 0;
  std::shared_ptr<std::atomic<int>> wakes_ = std::make_shared<std::atomic<int>>(0);
  cooperative_waiter* previous_ = nullptr;
};

TEST(CooperativeWaitTest, AReadyFutureIsTakenWithoutSuspending) {
  promise<int> p;
  p.set_value(3);
  ScriptedWaiter waiter([](int) { FAIL() << "suspended"; });
  EXPECT_EQ(p.get_future().get(), 3);
  EXPECT_EQ(waiter.suspensions(), 0);
  EXPECT_EQ(*waiter.wakes(), 0);
}

TEST(CooperativeWaitTest, APendingFutureSuspendsUntilItsCompletionOnAnotherThread) {
  promise<int> p;
  future<int> f = p.get_future();
  // The first wake is one that finds the future still pending; then another thread answers.
  ScriptedWaiter waiter([&](int suspension) {
    if (suspension == 2) std::thread([&] { p.set_value(7); }).join();
  });
  EXPECT_EQ(f.get(), 7);
  EXPECT_EQ(waiter.suspensions(), 2);
  EXPECT_EQ(*waiter.wakes(), 2);
  EXPECT_EQ(current_cooperative_waiter(), &waiter);
}

TEST(CooperativeWaitTest, AnAbandonedWaitLeavesTheCallAndTheLaterCompletionFindsNoWaiter) {
  promise<int> p;
  std::shared_ptr<std::atomic<int>> wakes;
  {
    ScriptedWaiter waiter([](int) { throw std::runtime_error("pass cancelled"); });
    wakes = waiter.wakes();
    future<int> f = p.get_future();
    try {
      f.get();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "pass cancelled");
    }
  }
  EXPECT_EQ(current_cooperative_waiter(), nullptr);
  p.set_value(1);
  EXPECT_EQ(*wakes, 1);
}

TEST(CooperativeWaitTest, TheWaitForTheLibrarysSelfEndingThreadsSuspendsUntilTheyHaveExited) {
  std::atomic<bool> release{false};
  std::thread counted = self_ending_threads::start([&] {
    while (!release) std::this_thread::yield();
  });
  // The thread ends only once the waiting code has given the thread back.
  ScriptedWaiter waiter([&](int) {
    release = true;
    std::this_thread::yield();
  });
  EXPECT_TRUE(self_ending_threads::wait_until_none(std::chrono::minutes(1)));
  EXPECT_GE(waiter.suspensions(), 1);
  EXPECT_EQ(self_ending_threads::running(), 0u);
  counted.join();
}

TEST(CooperativeWaitTest, WaitsInABlockingScopeBlockTheThreadAsWithoutAWaiter) {
  promise<int> p;
  future<int> f = p.get_future();
  ScriptedWaiter waiter([](int) { FAIL() << "suspended inside the blocking scope"; });
  std::thread answering;
  {
    blocking_wait_scope blocking;
    EXPECT_EQ(current_cooperative_waiter(), nullptr);
    answering = std::thread([&] { p.set_value(9); });
    EXPECT_EQ(f.get(), 9);
  }
  answering.join();
  EXPECT_EQ(current_cooperative_waiter(), &waiter);
  EXPECT_EQ(waiter.suspensions(), 0);
}

}  // namespace
}  // namespace vurov
