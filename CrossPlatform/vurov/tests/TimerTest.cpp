#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/Timer.h"
#include "CrossPlatform/vurov/tests/FakeTimerClock.h"
#include "testing/Patience.h"

namespace vurov {
namespace {

using namespace std::chrono_literals;
using testing::FakeTimerClock;

// Records the ids of the events it receives (delivered at once on the timer's thread).
class TimerEvents : public Subscriber<IITimer::TimerEvent> {
 public:
  void onTimerEvent(int32_t id) override {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
    changed_.notify_all();
  }
  bool waitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, corv::testing::patience(), [&] { return ids_.size() >= count; });
  }
  std::vector<int32_t> ids() {
    std::lock_guard lock(mutex_);
    return ids_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int32_t> ids_;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { events.subscribe(timer, safe_executor(immediate().get_executor_impl())); }
  void TearDown() override {
    if (timer) timer->stop();
  }

  std::shared_ptr<FakeTimerClock> clock = std::make_shared<FakeTimerClock>();
  std::shared_ptr<ITimer> timer = ITimer::create(7, clock);
  TimerEvents events;
};

TEST_F(TimerTest, PublishesItsIdOnceTheIntervalHasPassed) {
  ASSERT_TRUE(timer->start(1000));
  ASSERT_TRUE(clock->waitForWaits(1));
  clock->advance(999ms);
  ASSERT_TRUE(clock->waitForWaits(2));  // back to waiting: the deadline is not yet reached
  EXPECT_TRUE(events.ids().empty());
  clock->advance(1ms);
  ASSERT_TRUE(events.waitFor(1));
  EXPECT_EQ(events.ids(), std::vector<int32_t>{7});
}

TEST_F(TimerTest, ZeroOrNegativeIntervalPublishesAtOnce) {
  for (int32_t interval : {0, -5}) {
    const size_t before = events.ids().size();
    timer->start(interval);
    ASSERT_TRUE(events.waitFor(before + 1)) << interval;
  }
  EXPECT_EQ(clock->waits(), 0u);
}

TEST_F(TimerTest, StartDuringAWaitReplacesIt) {
  timer->start(1000);
  ASSERT_TRUE(clock->waitForWaits(1));
  clock->advance(500ms);
  ASSERT_TRUE(clock->waitForWaits(2));
  timer->start(1000);  // the first wait ends without an event
  ASSERT_TRUE(clock->waitForWaits(3));
  clock->advance(500ms);  // the first deadline passes
  ASSERT_TRUE(clock->waitForWaits(4));
  EXPECT_TRUE(events.ids().empty());
  clock->advance(500ms);
  ASSERT_TRUE(events.waitFor(1));
  timer->stop();
  EXPECT_EQ(events.ids().size(), 1u);
}

TEST_F(TimerTest, StartIfInactiveLeavesARunningWaitAlone) {
  timer->start(1000);
  ASSERT_TRUE(clock->waitForWaits(1));
  clock->advance(500ms);
  ASSERT_TRUE(clock->waitForWaits(2));
  timer->start_if_inactive(1000);
  EXPECT_EQ(clock->waits(), 2u);
  clock->advance(500ms);
  ASSERT_TRUE(events.waitFor(1));
  // After the event the timer is inactive: the next start_if_inactive starts a wait.
  timer->start_if_inactive(100);
  ASSERT_TRUE(clock->waitForWaits(3));
  clock->advance(100ms);
  ASSERT_TRUE(events.waitFor(2));
  EXPECT_EQ(events.ids(), (std::vector<int32_t>{7, 7}));
}

TEST_F(TimerTest, StopEndsAWaitWithoutAnEvent) {
  EXPECT_TRUE(timer->stop());  // a new timer
  EXPECT_TRUE(timer->stop());
  timer->start(1000);
  ASSERT_TRUE(clock->waitForWaits(1));
  EXPECT_TRUE(timer->stop());
  clock->advance(2000ms);
  EXPECT_TRUE(events.ids().empty());
  // The next start clears the cancellation and waits normally.
  timer->start(1000);
  ASSERT_TRUE(clock->waitForWaits(2));
  clock->advance(1000ms);
  ASSERT_TRUE(events.waitFor(1));
}

TEST_F(TimerTest, DestroyingAWaitingTimerPublishesNothing) {
  timer->start(1000);
  ASSERT_TRUE(clock->waitForWaits(1));
  timer.reset();
  clock->advance(2000ms);
  EXPECT_TRUE(events.ids().empty());
}

TEST_F(TimerTest, EverySubscriberGetsTheEventOnItsOwnExecutor) {
  TimerEvents second;
  job_queue queue("timer test", job_queue_type::nonblocking, 1);
  second.subscribe(timer, safe_executor(queue.get_executor_impl()));
  timer->start(10);
  ASSERT_TRUE(clock->waitForWaits(1));
  clock->advance(10ms);
  ASSERT_TRUE(events.waitFor(1));
  ASSERT_TRUE(second.waitFor(1));
  EXPECT_EQ(second.ids(), std::vector<int32_t>{7});
  queue.stop();
}

}  // namespace
}  // namespace vurov
