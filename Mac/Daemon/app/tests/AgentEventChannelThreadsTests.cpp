// The agent's event channel across threads: a subscription's end returns only once no call
// of its handler runs and none can start, so the handler's owner may go right after it; a
// handler may post, subscribe and end its own subscription from its call. Each race is
// held open by a latch the test lets go rather than left to the scheduler, but for the
// rounds of subscriptions ending under steady posts, which the thread sanitizer's tier reads.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Daemon/app/AgentEventChannel.h"
#include "testing/Patience.h"

namespace agent::testing {
namespace {

using corv::testing::pollUntil;

// Runs `step` on a thread of its own; says whether it has returned.
class OnAThread {
 public:
  explicit OnAThread(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          step();
          returned_ = true;
        }) {}
  OnAThread(const OnAThread&) = delete;
  OnAThread& operator=(const OnAThread&) = delete;
  ~OnAThread() { join(); }

  bool returned() const { return returned_; }
  // A step that does not return within the ceiling is stuck for good (a deadlock): the
  // program cannot go on past the thread, so it ends here.
  void join() {
    if (!thread_.joinable()) return;
    if (!pollUntil([this] { return returned(); }, "a thread's step to return")) std::abort();
    thread_.join();
  }

 private:
  std::atomic<bool> returned_{false};
  std::thread thread_;
};

// Holds the first call of a handler until the test lets it go.
class FirstCallHeld {
 public:
  void holdIfFirst() {
    if (!first_.exchange(false)) return;
    entered_.count_down();
    released_.wait();
  }
  void waitEntered() { entered_.wait(); }
  void release() { released_.count_down(); }

 private:
  std::atomic<bool> first_{true};
  std::latch entered_{1};
  std::latch released_{1};
};

// What a subscriber records into: the object its owner lets go once the subscription ended.
struct Owner {
  std::mutex mutex;
  std::vector<int> heard;
  void record(int n) {
    std::lock_guard lock(mutex);
    heard.push_back(n);
  }
  bool heardAny() {
    std::lock_guard lock(mutex);
    return !heard.empty();
  }
};

// With the handler's first call held, `ending` ends its subscription on a thread of its
// own. Once the end has begun (a post of `probe` reaches the handler no more), it has not
// returned while the held call runs; it returns once that call is let go.
void expectTheEndToWaitForTheHeldCall(AgentEventChannel<int>& channel, int probe, FirstCallHeld& held,
                                      OnAThread& ending) {
  EXPECT_TRUE(pollUntil([&] { return !channel.post(probe); }, "the end to take the handler off"));
  EXPECT_FALSE(ending.returned()) << "the end returned while a call of the handler still ran on another thread";
  held.release();
  ending.join();
}

TEST(AgentEventChannelAcrossThreads, EndingASubscriptionReturnsOnlyOnceItsRunningCallHasReturned) {
  AgentEventChannel<int> channel;
  auto owner = std::make_unique<Owner>();
  FirstCallHeld held;
  std::atomic<bool> ended{false};
  std::atomic<bool> calledAfterTheEnd{false};
  auto subscription = channel.subscribe([&, owner = owner.get()](int n) {
    held.holdIfFirst();
    if (ended) calledAfterTheEnd = true;
    owner->record(n);
  });
  OnAThread poster([&] { channel.post(1); });
  held.waitEntered();
  // The owner ends the subscription and goes, on a thread of its own.
  OnAThread ender([&] {
    subscription.end();
    ended = true;
    owner.reset();
  });
  expectTheEndToWaitForTheHeldCall(channel, 2, held, ender);
  poster.join();
  EXPECT_FALSE(calledAfterTheEnd);
}

TEST(AgentEventChannelAcrossThreads, AHandlerMayPostSubscribeAndEndItsOwnSubscriptionFromItsCall) {
  AgentEventChannel<int> channel;
  std::vector<std::string> heard;
  AgentEventSubscription own;
  AgentEventSubscription added;
  own = channel.subscribe([&](int n) {
    heard.push_back("own " + std::to_string(n));
    if (n != 1) return;
    added = channel.subscribe([&](int m) { heard.push_back("added " + std::to_string(m)); });
    channel.post(2);
    own.end();  // waits for no call of its own
    heard.push_back("own ended");
  });
  OnAThread poster([&] { EXPECT_TRUE(channel.post(1)); });
  poster.join();
  EXPECT_TRUE(channel.post(3));
  EXPECT_THAT(heard, ::testing::ElementsAre("own 1", "own 2", "added 2", "own ended", "added 3"));
}

TEST(AgentEventChannelAcrossThreads, AHandlerEndingItsOwnSubscriptionWaitsForItsCallOnAnotherThread) {
  AgentEventChannel<int> channel;
  FirstCallHeld held;
  std::atomic<bool> heldCallReturned{false};
  std::atomic<bool> endSawTheHeldCallReturned{false};
  AgentEventSubscription subscription;
  subscription = channel.subscribe([&](int n) {
    if (n == 1) {
      held.holdIfFirst();
      heldCallReturned = true;
    } else if (n == 2) {
      subscription.end();
      endSawTheHeldCallReturned = heldCallReturned.load();
    }
  });
  OnAThread first([&] { channel.post(1); });
  held.waitEntered();
  OnAThread second([&] { channel.post(2); });
  expectTheEndToWaitForTheHeldCall(channel, 3, held, second);
  first.join();
  EXPECT_TRUE(endSawTheHeldCallReturned);
}

// Whether a handler ran on this thread since the poster asked.
thread_local bool handlerRanHere = false;

// Owners subscribe, end and go while other threads post all along: no call reaches an owner
// that went (a race the thread sanitizer's tier reports), and a post says it was taken only
// when a handler ran (not when the subscription it found ended before its call).
TEST(AgentEventChannelAcrossThreads, SubscriptionsEndingWhilePostsRunNeverReachAnOwnerThatWent) {
  AgentEventChannel<int> channel;
  std::atomic<bool> stop{false};
  std::atomic<int> takenWithoutACall{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t)
    posters.emplace_back([&channel, &stop, &takenWithoutACall, t] {
      while (!stop) {
        handlerRanHere = false;
        if (channel.post(t) && !handlerRanHere) ++takenWithoutACall;
      }
    });
  for (int round = 0; round < 200; ++round) {
    auto owner = std::make_unique<Owner>();
    auto subscription = channel.subscribe([owner = owner.get()](int n) {
      handlerRanHere = true;
      owner->record(n);
    });
    ASSERT_TRUE(pollUntil([&] { return owner->heardAny(); }, "a post to reach the owner", nullptr,
                          std::chrono::milliseconds(1)));
    subscription.end();
    owner.reset();
  }
  stop = true;
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(takenWithoutACall, 0);
}

}  // namespace
}  // namespace agent::testing
