#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/SerialLane.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::contract_job;
using testing::drain;
using testing::Gate;
using testing::plain_job;
using testing::JobOutcome;
using testing::SwitchOn;

TEST(SerialLaneTest, JobsFromManyThreadsRunOneAtATimeInTheOrderEachThreadAdded) {
  lane_pool pool("lanes", 4);
  executor lane = pool.new_lane("one lane");
  constexpr int kAdders = 4;
  constexpr int kJobsEach = 300;  // several turns' worth
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kAdders);
  std::vector<std::thread> adders;
  for (int adder = 0; adder < kAdders; ++adder) {
    adders.emplace_back([&, adder] {
      for (int i = 0; i < kJobsEach; ++i) {
        lane.run_job(plain_job([&, adder, i] {
          if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
          {
            std::lock_guard lock(mutex);
            seen[adder].push_back(i);
          }
          inside.fetch_sub(1);
        }));
      }
    });
  }
  for (auto& adder : adders) adder.join();
  drain(lane);
  EXPECT_EQ(overlaps.load(), 0);
  for (int adder = 0; adder < kAdders; ++adder) {
    ASSERT_EQ(seen[adder].size(), static_cast<size_t>(kJobsEach)) << "adder " << adder;
    for (int i = 0; i < kJobsEach; ++i) ASSERT_EQ(seen[adder][i], i) << "adder " << adder;
  }
}

TEST(SerialLaneTest, ALaneRunsWhileAnotherLaneIsBusy) {
  lane_pool pool("lanes", 2);
  executor busy = pool.new_lane("busy");
  executor other = pool.new_lane("other");
  Gate gate;
  std::promise<void> busy_done;
  busy.run_job(plain_job([&] {
    gate.wait();
    busy_done.set_value();
  }));
  // Queued on the busy lane behind its blocked job: must not hold up the other lane.
  std::atomic<bool> behind_ran{false};
  busy.run_job(plain_job([&] { behind_ran = true; }));
  std::promise<bool> other_saw_busy_blocked;
  other.run_job(plain_job([&] {
    other_saw_busy_blocked.set_value(!behind_ran.load());
    gate.open();
  }));
  EXPECT_TRUE(other_saw_busy_blocked.get_future().get());
  busy_done.get_future().wait();
  drain(busy);
  // The other lane's job may still be inside the gate's notification: the gate lives on
  // until that job has returned.
  drain(other);
  EXPECT_TRUE(behind_ran.load());
}

TEST(SerialLaneTest, ManyBusyLanesShareTheFewWorkersInTurns) {
  // More lanes with more jobs than one turn runs than there are workers: every job runs.
  lane_pool pool("lanes", 2);
  std::vector<executor> lanes;
  for (int i = 0; i < 8; ++i) lanes.push_back(pool.new_lane("lane"));
  std::atomic<int> ran{0};
  for (int round = 0; round < 100; ++round)
    for (auto& lane : lanes) lane.run_job(plain_job([&] { ran.fetch_add(1); }));
  for (auto& lane : lanes) drain(lane);
  EXPECT_EQ(ran.load(), 800);
}

TEST(SerialLaneTest, StopLetsTheRunningJobFinishAndFailsWhatHasNotRun) {
  auto pool = std::make_unique<lane_pool>("stopping", 2);
  executor lane = pool->new_lane("lane");
  executor idle_lane = pool->new_lane("idle lane");
  Gate gate;
  std::promise<void> running;
  std::atomic<bool> running_finished{false};
  lane.run_job(plain_job([&] {
    running.set_value();
    gate.wait();
    running_finished = true;
  }));
  running.get_future().wait();
  std::vector<std::shared_ptr<JobOutcome>> behind;
  for (int i = 0; i < 3; ++i) {
    behind.push_back(std::make_shared<JobOutcome>());
    lane.run_job(contract_job(behind.back(), "behind"));
  }
  std::thread stopper([&] { pool->stop(); });
  // The stop waits for the running job; a probe on the idle lane is refused once it began.
  for (;;) {
    auto probe = std::make_shared<JobOutcome>();
    idle_lane.run_job(contract_job(probe, "probe"));
    if (probe->refusal()) break;
    std::this_thread::yield();
  }
  gate.open();
  stopper.join();
  EXPECT_TRUE(running_finished.load());
  for (const auto& outcome : behind) {
    EXPECT_FALSE(outcome->was_run());
    EXPECT_EQ(outcome->refusal(), executor_errc::job_queue_stopped);
  }
  auto late = std::make_shared<JobOutcome>();
  lane.run_job(contract_job(late, "late"));
  EXPECT_EQ(late->refusal(), executor_errc::job_queue_stopped);
  EXPECT_EQ(late->on_thread(), std::this_thread::get_id()) << "refused on the adding thread";
}

TEST(SerialLaneTest, AJobIsMarkedAsOnTheLaneOnlyWhileTheLaneRuns) {
  lane_pool pool("markers", 2);
  executor lane = pool.new_lane("lane");
  std::promise<std::pair<bool, bool>> seen;
  lane.run_job(plain_job([&] { seen.set_value({tl_must_not_block, tl_single_threaded_executor.count(lane) == 1}); }));
  auto [must_not_block, single] = seen.get_future().get();
  EXPECT_TRUE(must_not_block) << "lanes run on nonblocking workers";
  EXPECT_TRUE(single) << "a lane is its own single thread";
}

TEST(SerialLaneTest, DispatchRunsOnTheCallingThreadOnlyWhileTheLaneIsIdle) {
  lane_pool pool("dispatch", 2);
  executor lane = pool.new_lane("lane");
  // Idle: the job runs before dispatch returns, on this thread, holding the lane.
  std::thread::id ran_on;
  bool marked = false;
  lane.dispatch_job(plain_job([&] {
    ran_on = std::this_thread::get_id();
    marked = tl_single_threaded_executor.count(lane) == 1;
  }));
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(marked);
  EXPECT_EQ(tl_single_threaded_executor.count(lane), 0u) << "the mark ends with the job";

  // Busy: the dispatched job waits its turn behind the running one and what was queued.
  Gate gate;
  std::promise<void> running;
  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](std::string what) {
    std::lock_guard lock(mutex);
    order.push_back(std::move(what));
  };
  lane.run_job(plain_job([&] {
    running.set_value();
    gate.wait();
    record("running");
  }));
  running.get_future().wait();
  lane.run_job(plain_job([&] { record("queued"); }));
  std::atomic<bool> dispatched_here{false};
  lane.dispatch_job(plain_job([&] {
    dispatched_here = std::this_thread::get_id() == ran_on;
    record("dispatched");
  }));
  gate.open();
  drain(lane);
  EXPECT_EQ(order, (std::vector<std::string>{"running", "queued", "dispatched"}));
  EXPECT_FALSE(dispatched_here.load());
}

TEST(SerialLaneTest, WaitingOnTheOwnLaneIsAReportedDeadlock) {
  // Over a blocking pool the wait itself is allowed; deadlock detection must see that the
  // awaited job can only run on the lane the waiting job holds.
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue workers("blocking workers", job_queue_type::blocking, 2);
  executor lane = make_serial_lane(workers, "lane");
  std::promise<std::string> outcome;
  lane.run_job(plain_job([&] {
    try {
      lane.run_impl([] {}, "later on the same lane").get();
      outcome.set_value("waited");
    } catch (const future_error& error) {
      outcome.set_value(error.what());
    }
  }));
  EXPECT_EQ(outcome.get_future().get(),
            "will_deadlock, blocking the executor required to complete continuation, will deadlock");
}

}  // namespace
}  // namespace vurov
