// Serial queues released by one of their own blocks: their threads are joined whole, the
// thread-specific data they leave freed, before joinAll() returns.

#include "Platform/runloop/SelfEndedThreads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "Platform/runloop/SerialQueue.h"
#include "testing/Patience.h"

namespace runloop {
namespace {

using corv::testing::patience;

// Thread-specific data of one thread, whose destructor runs as that thread exits, after its
// own code: it says when it starts, waits for its gate, then says it has ended. What it
// signals through is shared with the thread, which may still be exiting when the test ends.
class ThreadExitProbe {
 public:
  explicit ThreadExitProbe(bool opened = false) {
    if (opened) open();
  }

  // Called on the thread to watch.
  void attachToThisThread() { pthread_setspecific(key(), new std::shared_ptr<State>(state_)); }
  void open() { state_->gate.set_value(); }
  bool exitStarted() { return state_->startedSeen.wait_for(patience()) == std::future_status::ready; }
  bool exitEnded() { return state_->endedSeen.wait_for(patience()) == std::future_status::ready; }
  bool ended() const { return state_->ended.load(); }

 private:
  struct State {
    std::promise<void> started;
    std::promise<void> gate;
    std::promise<void> endedSignal;
    std::future<void> startedSeen = started.get_future();
    std::shared_future<void> gateOpened = gate.get_future().share();
    std::future<void> endedSeen = endedSignal.get_future();
    std::atomic<bool> ended{false};
  };

  static pthread_key_t key() {
    static const pthread_key_t made = [] {
      pthread_key_t k;
      pthread_key_create(&k, [](void* held) {
        const std::unique_ptr<std::shared_ptr<State>> state(static_cast<std::shared_ptr<State>*>(held));
        State& s = **state;
        s.started.set_value();
        s.gateOpened.wait();
        s.ended.store(true);
        s.endedSignal.set_value();
      });
      return k;
    }();
    return made;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A queue whose last reference its own block drops, that block attaching `probe` first.
// Both blocks are queued before the queue can go (a gate holds its thread first): the
// queuing must be over when the queue is destroyed.
void releaseOnItsOwnThread(ThreadExitProbe& probe, std::function<void()> after = {}) {
  auto queue = std::make_shared<SerialQueue>("self-ending");
  SerialQueue* raw = queue.get();
  std::promise<void> gate;
  raw->async([opened = gate.get_future().share()] { opened.wait(); });
  raw->async([&probe, after = std::move(after), last = std::move(queue)]() mutable {
    probe.attachToThisThread();
    last.reset();
    if (after) after();
  });
  gate.set_value();
}

// Work for the very end of a process: made before the threads' registry, so destroyed
// after the exit handler that joins them has run.
struct AfterTheExitHandler {
  std::function<void()> work;
  ~AfterTheExitHandler() {
    if (work) work();
  }
};
AfterTheExitHandler afterTheExitHandler;

class SelfEndedThreads : public ::testing::Test {
 protected:
  // Threads other tests of this program left.
  void SetUp() override { ASSERT_EQ(self_ended_threads::joinAll(patience()), 0u); }
};

TEST_F(SelfEndedThreads, JoinAllReturnsOnlyOnceTheThreadHasExitedWhole) {
  ThreadExitProbe probe;
  releaseOnItsOwnThread(probe);
  // The thread's own code has ended; its exit frees its data and waits at the gate.
  ASSERT_TRUE(probe.exitStarted());
  std::thread opener([&] { probe.open(); });
  EXPECT_EQ(self_ended_threads::joinAll(patience()), 0u);
  EXPECT_TRUE(probe.ended()) << "joinAll returned while the thread was still exiting";
  opener.join();
  EXPECT_EQ(self_ended_threads::unjoined(), 0u);
}

TEST_F(SelfEndedThreads, FinishedThreadsAreJoinedAsTheNextOneIsHandedOver) {
  for (int i = 0; i < 4; ++i) {
    ThreadExitProbe probe(true);
    releaseOnItsOwnThread(probe);
    ASSERT_TRUE(probe.exitEnded());
  }
  // Only the last one waits for its join: the ones before it were joined as it came.
  EXPECT_EQ(self_ended_threads::unjoined(), 1u);
  EXPECT_EQ(self_ended_threads::joinAll(patience()), 0u);
  EXPECT_EQ(self_ended_threads::unjoined(), 0u);
}

TEST_F(SelfEndedThreads, AThreadThatDoesNotFinishIsLetGoAndCounted) {
  ThreadExitProbe probe(true);
  std::promise<void> held;
  std::shared_future<void> release = held.get_future().share();
  std::promise<void> queueGone;
  releaseOnItsOwnThread(probe, [&queueGone, release] {
    queueGone.set_value();
    release.wait();  // the block goes on after its queue has gone
  });
  queueGone.get_future().wait();
  EXPECT_EQ(self_ended_threads::joinAll(std::chrono::milliseconds(0)), 1u);
  EXPECT_EQ(self_ended_threads::unjoined(), 0u);
  held.set_value();
  // Let go, it still ends on its own.
  EXPECT_TRUE(probe.exitEnded());
}

// A queue released on its own thread after the exit handler ran (a block still running as
// the process exits): nothing would join its thread, which is let go instead of being left
// in the registry, finished and never joined.
TEST_F(SelfEndedThreads, AThreadHandedOverAfterTheExitHandlerIsLetGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        afterTheExitHandler.work = [] {
          ThreadExitProbe probe(true);
          std::promise<void> queueGone;
          releaseOnItsOwnThread(probe, [&queueGone] { queueGone.set_value(); });
          queueGone.get_future().wait();
          if (!probe.exitEnded()) _exit(2);
          _exit(self_ended_threads::unjoined() == 0 ? 0 : 3);
        };
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace runloop
