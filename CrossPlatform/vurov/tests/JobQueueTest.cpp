#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"
#include "testing/Patience.h"

namespace vurov {
namespace {

using testing::contract_job;
using testing::drain;
using testing::Gate;
using testing::plain_job;
using testing::JobOutcome;
using testing::TraceRecorder;

TEST(JobQueueTest, OneThreadRunsJobsInTheOrderAdded) {
  job_queue queue("fifo", job_queue_type::blocking, 1);
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 200; ++i) {
    queue.run_job(plain_job([&, i] {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(i);
      threads.insert(std::this_thread::get_id());
    }));
  }
  drain(queue);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
}

TEST(JobQueueTest, BurstGrowsWorkersUpToTheSize) {
  job_queue queue("burst", job_queue_type::blocking, 4);
  Gate gate;
  std::latch four_started(4);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::vector<int> started;
  std::latch all_done(10);
  for (int i = 0; i < 10; ++i) {
    queue.run_job(plain_job([&, i] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        started.push_back(i);
      }
      if (i < 4) four_started.count_down();
      gate.wait();
      all_done.count_down();
    }));
  }
  four_started.wait();  // four jobs run at once while the gate is closed
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(std::set<int>(started.begin(), started.end()), (std::set<int>{0, 1, 2, 3}));
  }
  gate.open();
  all_done.wait();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_EQ(started.size(), 10u);
}

// The worker that takes a job may block in it for good; a job added meanwhile goes to
// another worker, also when that worker had gone idle, and also when the blocking job
// was taken by a worker that was looking for jobs at the time.
TEST(JobQueueTest, AJobThatWaitsForALaterJobDoesNotHoldItUp) {
  job_queue queue("waits for a later job", job_queue_type::blocking, 2);
  for (int round = 0; round < 200; ++round) {
    std::promise<void> later_ran;
    std::promise<void> waiting;
    std::promise<void> finished;
    bool later_came = false;
    queue.run_job(plain_job([&] {
      waiting.set_value();
      // A safety net only: the later job comes at once, unless it is held up.
      later_came = later_ran.get_future().wait_for(corv::testing::patience()) == std::future_status::ready;
      finished.set_value();
    }));
    waiting.get_future().wait();
    queue.run_job(plain_job([&] { later_ran.set_value(); }));
    finished.get_future().wait();
    ASSERT_TRUE(later_came) << "round " << round;
  }
}

// Jobs added from several threads at once each run exactly once, and a queue of one
// worker starts each thread's jobs in the order that thread added them.
TEST(JobQueueTest, JobsAddedFromManyThreadsEachRunOnce) {
  for (unsigned size : {1u, 4u}) {
    job_queue queue("many adders", job_queue_type::blocking, size);
    constexpr int kAdders = 4;
    constexpr int kJobs = 5000;
    std::vector<std::vector<int>> runs(kAdders);
    std::mutex mutex;
    std::latch all_ran(kAdders * kJobs);
    std::vector<std::thread> adders;
    for (int adder = 0; adder < kAdders; ++adder) {
      adders.emplace_back([&, adder] {
        for (int i = 0; i < kJobs; ++i) {
          queue.run_job(plain_job([&, adder, i] {
            {
              std::lock_guard<std::mutex> lock(mutex);
              runs[adder].push_back(i);
            }
            all_ran.count_down();
          }));
        }
      });
    }
    for (auto& adder : adders) adder.join();
    all_ran.wait();
    for (auto& run : runs) {
      ASSERT_EQ(run.size(), static_cast<size_t>(kJobs)) << "size " << size;
      if (size == 1) {
        for (int i = 0; i < kJobs; ++i) ASSERT_EQ(run[i], i) << "size " << size;
      } else {
        std::sort(run.begin(), run.end());
        EXPECT_EQ(std::adjacent_find(run.begin(), run.end()), run.end()) << "a job ran twice";
      }
    }
  }
}

TEST(JobQueueTest, StopLetsTheRunningJobFinishAndFailsWhatHasNotRun) {
  auto queue = std::make_unique<job_queue>("stopping", job_queue_type::blocking, 1);
  Gate gate;
  std::promise<void> running;
  bool running_finished = false;
  queue->run_job(plain_job([&] {
    running.set_value();
    gate.wait();
    running_finished = true;
  }));
  running.get_future().wait();

  std::mutex order_mutex;
  std::vector<int> failure_order;
  std::vector<std::shared_ptr<JobOutcome>> pending;
  for (int i = 0; i < 3; ++i) {
    auto outcome = std::make_shared<JobOutcome>();
    pending.push_back(outcome);
    auto inv = job::invoker::create();
    queue->run_job(job(
        [inv, outcome, i, &order_mutex, &failure_order] {
          try {
            inv->run([] {});
          } catch (const executor_error& error) {
            std::lock_guard<std::mutex> lock(order_mutex);
            failure_order.push_back(i);
            std::lock_guard<std::mutex> l(outcome->mutex);
            outcome->refused = error.code();
            outcome->thread = std::this_thread::get_id();
          }
        },
        inv, "pending"));
  }

  // Opens the gate once the queue is stopped: a probe job is then failed at once.
  executor shared = *queue;
  std::thread opener([&] {
    for (;;) {
      auto probe = std::make_shared<JobOutcome>();
      shared.run_job(contract_job(probe, "probe"));
      if (probe->refusal() && probe->on_thread() == std::this_thread::get_id()) break;
      std::this_thread::yield();
    }
    gate.open();
  });
  queue->stop();
  opener.join();

  EXPECT_TRUE(running_finished);
  EXPECT_EQ(failure_order, (std::vector<int>{0, 1, 2}));
  for (const auto& outcome : pending) {
    EXPECT_EQ(outcome->refusal(), executor_errc::job_queue_stopped);
    EXPECT_EQ(outcome->on_thread(), std::this_thread::get_id()) << "failed on the stopping thread";
  }
  auto late = std::make_shared<JobOutcome>();
  queue->run_job(contract_job(late, "late"));
  EXPECT_EQ(late->refusal(), executor_errc::job_queue_stopped);
  EXPECT_EQ(late->on_thread(), std::this_thread::get_id());
}

TEST(JobQueueTest, SecondStopDoesNothing) {
  TraceRecorder traces;
  job_queue queue("twice", job_queue_type::blocking, 1);
  queue.stop();
  queue.stop();
  EXPECT_EQ(traces.count(runtime_log::kVerbose, "stop exit (already stopped)"), 1);
  EXPECT_EQ(traces.count(runtime_log::kVerbose, "stop enter"), 4);  // wrapper and queue, twice
}

TEST(JobQueueTest, DestroyingTheQueueFromItsOwnJobDoesNotWaitForThatWorker) {
  auto queue = std::make_unique<job_queue>("self destroy", job_queue_type::blocking, 1);
  std::promise<void> destroyed;
  executor handle = *queue;
  handle.run_job(plain_job([&] {
    queue.reset();
    destroyed.set_value();
  }));
  destroyed.get_future().wait();
  EXPECT_EQ(queue, nullptr);
}

TEST(JobQueueTest, AThrowingJobLeavesTheWorkerRunning) {
  TraceRecorder traces;
  job_queue queue("throws", job_queue_type::blocking, 1);
  queue.run_job(plain_job([] { throw std::runtime_error("job failed"); }, "thrower"));
  queue.run_job(job());  // a job without work is discarded
  drain(queue);
  EXPECT_EQ(traces.count(runtime_log::kError, "exception in job (thrower)"), 1);
}

TEST(JobQueueTest, AJobAddedFromItsOwnQueueRunsAfterItOnTheSameWorker) {
  job_queue queue("nested", job_queue_type::blocking, 1);
  std::promise<std::vector<std::string>> result;
  auto events = std::make_shared<std::vector<std::string>>();
  std::thread::id outer_thread;
  queue.run_job(plain_job([&] {
    outer_thread = std::this_thread::get_id();
    queue.run_job(plain_job([&, events] {
      events->push_back(std::this_thread::get_id() == outer_thread ? "inner same thread" : "inner other");
      result.set_value(*events);
    }));
    events->push_back("outer returns");
  }));
  EXPECT_EQ(result.get_future().get(), (std::vector<std::string>{"outer returns", "inner same thread"}));
}

// What a worker thread is marked with, by queue kind and size.
struct MarkerCase {
  job_queue_type type;
  unsigned size;
  bool must_not_block;
  bool single_threaded;
};

class WorkerMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(WorkerMarkers, AreSetOnEveryWorker) {
  const MarkerCase& c = GetParam();
  job_queue queue("markers", c.type, c.size);
  std::promise<std::pair<bool, bool>> seen;
  executor self = queue;
  queue.run_job(plain_job([&] {
    seen.set_value({tl_must_not_block, tl_single_threaded_executor.count(self) == 1});
  }));
  auto [must_not_block, single] = seen.get_future().get();
  EXPECT_EQ(must_not_block, c.must_not_block);
  EXPECT_EQ(single, c.single_threaded);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WorkerMarkers,
                         ::testing::Values(MarkerCase{job_queue_type::blocking, 1, false, true},
                                           MarkerCase{job_queue_type::blocking, 4, false, false},
                                           MarkerCase{job_queue_type::nonblocking, 1, true, true},
                                           MarkerCase{job_queue_type::nonblocking, 2, true, false}));

TEST(JobQueueTest, NonblockingQueueTimesEveryJob) {
  TraceRecorder traces;
  job_queue queue("timed", job_queue_type::nonblocking, 1);
  queue.run_job(plain_job([] {}, "quick"));
  drain(queue);
  EXPECT_EQ(traces.count(runtime_log::kInfo, "to finish job (quick) (job_delay)"), 1);
}

TEST(JobQueueTest, SwapExchangesTheImplementations) {
  job_queue a("a", job_queue_type::blocking, 1);
  job_queue b("b", job_queue_type::blocking, 1);
  auto impl_a = a.get_executor_impl();
  auto impl_b = b.get_executor_impl();
  a.swap(b);
  EXPECT_EQ(a.get_executor_impl(), impl_b);
  EXPECT_EQ(b.get_executor_impl(), impl_a);
}

TEST(JobQueueTest, ThreadPoolIsOneQueueForEveryCaller) {
  job_queue* here = &thread_pool();
  job_queue* there = nullptr;
  std::thread other([&] { there = &thread_pool(); });
  other.join();
  EXPECT_EQ(here, there);
  EXPECT_EQ(here, &thread_pool());
  std::promise<bool> blocking;
  thread_pool().run_job(plain_job([&] { blocking.set_value(tl_must_not_block); }));
  EXPECT_FALSE(blocking.get_future().get());
}

}  // namespace
}  // namespace vurov
