/*
 * Checks JobQueue, which runs jobs in order on a worker thread, and Timer, which calls its alarm
 * from a run loop. The job tests wait on promises instead of sleeping, so a job is known to have
 * started or ended before the next step. Each job is passed a flag that Stop raises, and a long
 * job must watch it to end early. The timer tests advance a manual loop by hand, which makes the
 * number of alarms exact.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "Platform/net/Exception.h"
#include "Platform/net/JobQueue.h"
#include "Platform/net/Timer.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace net {
namespace {

// A job that holds the worker until the test lets it go.
struct Gate {
  std::promise<void> entered;
  std::promise<void> release;
  // The job keeps a pointer to this Gate, so the Gate must outlive it. One Gate serves one run:
  // setting the same promise twice would throw.
  JobQueue::Job Job() {
    return [this](const std::atomic<bool>&) {
      entered.set_value();
      release.get_future().wait();
    };
  }
};

TEST(JobQueueTest, RunsJobsInOrderAndSkipsCancelledOnes) {
  JobQueue queue("test-jobs");
  Gate gate;
  std::mutex mutex;
  std::vector<int> ran;
  auto record = [&](int n) {
    // n is copied because the parameter is gone once record returns; the mutex and the list
    // outlive the jobs' use of them.
    return [&, n](const std::atomic<bool>&) {
      std::lock_guard lock(mutex);
      ran.push_back(n);
    };
  };
  queue.EnqueueJob(gate.Job());
  // Once the gate's job is running it no longer counts as pending, so the count below is exactly
  // 3.
  gate.entered.get_future().wait();
  queue.EnqueueJob(record(1));
  std::string second = queue.EnqueueJob(record(2));
  queue.EnqueueJob(record(3));
  EXPECT_EQ(queue.GetPendingJobCount(), 3u);
  EXPECT_TRUE(queue.CancelJob(second));
  EXPECT_FALSE(queue.CancelJob(second));
  EXPECT_FALSE(queue.CancelJob("no such job"));
  std::promise<void> done;
  // Jobs run in order, so when this one runs, 1 and 3 have already finished.
  queue.EnqueueJob([&](const std::atomic<bool>&) { done.set_value(); });
  gate.release.set_value();
  done.get_future().wait();
  std::lock_guard lock(mutex);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(JobQueueTest, StopRaisesTheFlagDropsWaitingJobsAndRefusesNewOnes) {
  auto queue = std::make_unique<JobQueue>("test-jobs");
  std::promise<void> entered;
  bool sawStop = false;
  queue->EnqueueJob([&](const std::atomic<bool>& done) {
    entered.set_value();
    while (!done) std::this_thread::yield();
    sawStop = true;
  });
  bool waitingRan = false;
  queue->EnqueueJob([&](const std::atomic<bool>&) { waitingRan = true; });
  // Without this wait, Stop could drop the first job before it began, and sawStop would stay
  // false.
  entered.get_future().wait();
  queue->Stop();  // returns once the running job saw the flag and ended
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(waitingRan);
  EXPECT_TRUE(queue->IsStopping());
  EXPECT_THROW(queue->EnqueueJob([](const std::atomic<bool>&) {}), Exception);
  // A second Stop, and then destroying the stopped queue, must both return.
  queue->Stop();
  queue.reset();
}

TEST(JobQueueTest, AJobMayDestroyItsOwnQueue) {
  auto queue = std::make_shared<JobQueue>("test-jobs");
  std::promise<void> done;
  JobQueue* raw = queue.get();
  // raw is needed because queue is empty once it has been moved into the job.
  raw->EnqueueJob([owner = std::move(queue), &done](const std::atomic<bool>&) mutable {
    // The queue may end here, on its own worker thread, which cannot join itself. The job must
    // also outlast the queue, since it still uses done afterwards.
    owner.reset();
    done.set_value();
  });
  done.get_future().wait();
}

TEST(JobQueueTest, EnqueueAndStopFromManyThreads) {
  // Repeated rounds let Stop meet the enqueuing threads at different moments.
  for (int round = 0; round < 20; ++round) {
    JobQueue queue("test-jobs");
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 50; ++i) {
          try {
            queue.EnqueueJob([&](const std::atomic<bool>&) { ++ran; });
          } catch (const Exception&) {
            return;
          }
        }
      });
    }
    // Stop comes before the joins so that it overlaps with enqueuing. Jobs may then be dropped or
    // refused, so 4 * 50 = 200 is only an upper limit.
    queue.Stop();
    for (auto& thread : threads) thread.join();
    EXPECT_LE(ran.load(), 200);
  }
}

TEST(TimerTest, FiresEveryPeriodUntilStopped) {
  runloop::ManualRunLoop loop;
  int alarms = 0;
  Timer timer(loop, [&] { ++alarms; });
  EXPECT_FALSE(timer.IsRunning());
  timer.Start(std::chrono::seconds(5));
  timer.Start(std::chrono::seconds(1));  // running already: no second alarm
  EXPECT_TRUE(timer.IsRunning());
  loop.advance(std::chrono::seconds(4));
  EXPECT_EQ(alarms, 0);
  // The time is now 4 + 11 = 15 seconds, and the period of 5 still holds: alarms at 5, 10 and 15.
  loop.advance(std::chrono::seconds(11));
  EXPECT_EQ(alarms, 3);
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  loop.advance(std::chrono::seconds(30));
  EXPECT_EQ(alarms, 3);
  timer.Start(std::chrono::seconds(30));
  loop.advance(std::chrono::seconds(30));
  EXPECT_EQ(alarms, 4);
}

TEST(TimerTest, TheAlarmMayStopItsTimer) {
  runloop::ManualRunLoop loop;
  int alarms = 0;
  // Declared before the timer is made, so that the alarm can refer to it.
  std::unique_ptr<Timer> timer;
  timer = std::make_unique<Timer>(loop, [&] {
    ++alarms;
    timer->Stop();
  });
  timer->Start(std::chrono::seconds(5));
  loop.advance(std::chrono::seconds(20));
  // Had the timer set itself again after the alarm stopped it, 20 seconds would give 4 alarms.
  EXPECT_EQ(alarms, 1);
  EXPECT_FALSE(timer->IsRunning());
}

}  // namespace
}  // namespace net
