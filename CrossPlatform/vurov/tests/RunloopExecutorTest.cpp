#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/RunloopExecutor.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace vurov {
namespace {

using testing::contract_job;
using testing::JobOutcome;
using testing::TraceRecorder;

// Records the message numbers handed to the post callback.
struct Mailbox {
  std::mutex mutex;
  std::vector<uint32_t> messages;
  runloop_executor_impl::post_callback callback() {
    return [this](uint32_t message) {
      std::lock_guard<std::mutex> lock(mutex);
      messages.push_back(message);
    };
  }
  std::vector<uint32_t> taken() {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
  }
};

TEST(RunloopExecutorTest, JobBeforeStartFailsAtOnce) {
  TraceRecorder traces;
  runloop_executor exec;
  auto outcome = std::make_shared<JobOutcome>();
  exec.run_job(contract_job(outcome));
  EXPECT_EQ(outcome->refusal(), executor_errc::job_queue_stopped);
  EXPECT_EQ(outcome->on_thread(), std::this_thread::get_id());
  EXPECT_EQ(traces.count(runtime_log::kInfo, "failing job"), 1);
}

TEST(RunloopExecutorTest, DeliveryByMessageNumber) {
  TraceRecorder traces;
  Mailbox mailbox;
  runloop_executor exec;
  exec.start(mailbox.callback());
  std::vector<std::shared_ptr<JobOutcome>> outcomes;
  for (int i = 0; i < 3; ++i) {
    outcomes.push_back(std::make_shared<JobOutcome>());
    exec.run_job(contract_job(outcomes.back()));
  }
  EXPECT_EQ(mailbox.taken(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(traces.count(runtime_log::kInfo, "sending message 1"), 1);

  exec.call_from_runloop(1);
  EXPECT_FALSE(outcomes[0]->was_run());
  EXPECT_TRUE(outcomes[1]->was_run());
  EXPECT_FALSE(outcomes[2]->was_run());

  exec.call_from_runloop(1);
  EXPECT_EQ(traces.count(runtime_log::kError, "job not found for message 1"), 1);
  EXPECT_EQ(outcomes[1]->calls(), 1);

  exec.call_from_runloop(2);
  exec.call_from_runloop(0);
  EXPECT_TRUE(outcomes[0]->was_run());
  EXPECT_TRUE(outcomes[2]->was_run());
}

TEST(RunloopExecutorTest, StopFailsPendingJobsInMessageOrderOnTheStoppingThread) {
  Mailbox mailbox;
  runloop_executor exec;
  exec.start(mailbox.callback());
  std::vector<int> failed;
  std::vector<std::shared_ptr<JobOutcome>> outcomes;
  for (int i = 0; i < 6; ++i) {
    auto outcome = std::make_shared<JobOutcome>();
    outcomes.push_back(outcome);
    auto inv = job::invoker::create();
    exec.run_job(job(
        [inv, outcome, i, &failed] {
          try {
            inv->run([&] { outcome->ran = true; });
          } catch (const executor_error& error) {
            failed.push_back(i);
            outcome->refused = error.code();
          }
        },
        inv, "pending"));
  }
  for (uint32_t delivered : {0u, 1u, 2u, 4u}) exec.call_from_runloop(delivered);
  exec.stop();
  EXPECT_EQ(failed, (std::vector<int>{3, 5}));
  exec.call_from_runloop(5);
  EXPECT_EQ(failed, (std::vector<int>{3, 5}));
  EXPECT_FALSE(outcomes[5]->ran);

  auto late = std::make_shared<JobOutcome>();
  exec.run_job(contract_job(late));
  EXPECT_EQ(late->refusal(), executor_errc::job_queue_stopped);
}

TEST(RunloopExecutorTest, WeakReferenceModeStopsPostingOnceTheOwnerIsGone) {
  TraceRecorder traces;
  Mailbox mailbox;
  runloop_executor exec;
  auto owner = std::make_shared<int>(0);
  exec.use_weakref(owner);
  exec.start(mailbox.callback());
  auto delivered = std::make_shared<JobOutcome>();
  exec.run_job(contract_job(delivered));
  owner.reset();
  auto orphan = std::make_shared<JobOutcome>();
  exec.run_job(contract_job(orphan));
  EXPECT_EQ(mailbox.taken(), std::vector<uint32_t>{0});
  EXPECT_EQ(traces.count(runtime_log::kInfo, "sending message 1"), 1);
  exec.call_from_runloop(0);
  EXPECT_TRUE(delivered->was_run());
  EXPECT_FALSE(orphan->refusal().has_value());
  exec.stop();
  EXPECT_EQ(orphan->refusal(), executor_errc::job_queue_stopped);
}

TEST(RunloopExecutorTest, ReferenceCountModeStopWaitsForThePostInProgress) {
  runloop_executor exec;
  exec.use_refcount();
  std::promise<void> inside;
  std::mutex mutex;
  std::condition_variable cv;
  bool gate_open = false;
  std::atomic<bool> callback_returned{false};
  exec.start([&](uint32_t message) {
    if (message != 0) return;
    inside.set_value();
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return gate_open; });
    callback_returned = true;
  });
  executor handle = exec;
  std::thread poster([&] { handle.run_job(job([] {}, nullptr, "posted")); });
  inside.get_future().wait();

  bool returned_when_stopped = false;
  std::thread stopper([&] {
    exec.stop();
    returned_when_stopped = callback_returned;
  });
  // Opens the gate once the executor is stopped: a probe job then fails at once.
  for (;;) {
    auto probe = std::make_shared<JobOutcome>();
    handle.run_job(contract_job(probe, "probe"));
    if (probe->refusal() && probe->on_thread() == std::this_thread::get_id()) break;
    std::this_thread::yield();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    gate_open = true;
  }
  cv.notify_all();
  stopper.join();
  poster.join();
  EXPECT_TRUE(returned_when_stopped);
}

TEST(RunloopExecutorTest, ASecondStartKeepsTheFirstCallback) {
  Mailbox first;
  Mailbox second;
  runloop_executor exec;
  exec.start(first.callback());
  exec.start(second.callback());
  exec.run_job(job([] {}, nullptr, "one"));
  EXPECT_EQ(first.taken().size(), 1u);
  EXPECT_TRUE(second.taken().empty());
  exec.call_from_runloop(0);
}

TEST(RunloopExecutorTest, ReuseAfterStopAcceptsJobsAgain) {
  Mailbox mailbox;
  runloop_executor exec;
  exec.start(mailbox.callback());
  exec.stop();
  exec.reuse();
  exec.start(mailbox.callback());
  auto outcome = std::make_shared<JobOutcome>();
  exec.run_job(contract_job(outcome));
  exec.call_from_runloop(mailbox.taken().back());
  EXPECT_TRUE(outcome->was_run());
}

// The executor on a run loop: the post callback hands the number to the loop's thread.
void start_on(runloop_executor& exec, runloop::RunLoop& loop) {
  std::weak_ptr<IExecutor> weak = exec.get_executor_impl();
  exec.start([&loop, weak](uint32_t message) {
    loop.perform([weak, message] {
      if (auto impl = weak.lock()) static_cast<runloop_executor_impl&>(*impl).call_from_runloop(message);
    });
  });
}

TEST(RunloopExecutorTest, JobsRunOnTheLoopInOrderAndMayPostMore) {
  runloop::ManualRunLoop loop;
  runloop_executor exec;
  start_on(exec, loop);
  std::vector<std::string> order;
  exec.run_job(job(
      [&] {
        order.push_back("first");
        exec.run_job(job([&] { order.push_back("posted by first"); }, nullptr, "nested"));
      },
      nullptr, "first"));
  exec.run_job(job([&] { order.push_back("second"); }, nullptr, "second"));
  EXPECT_TRUE(order.empty());
  loop.runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(RunloopExecutorTest, ContinuationsReachTheLoopThread) {
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  std::promise<std::thread::id> loop_thread;
  loop.perform([&] { loop_thread.set_value(std::this_thread::get_id()); });
  std::thread runner([&] { loop.run(); });
  std::thread::id expected = loop_thread.get_future().get();
  {
    runloop_executor exec;
    start_on(exec, loop);
    promise<int> p;
    auto next = p.get_future().on(exec).then(
        [](future<int> a) { return std::make_pair(a.get(), std::this_thread::get_id()); }, "on loop");
    p.set_value(7);
    auto [value, thread] = next.get();
    EXPECT_EQ(value, 7);
    EXPECT_EQ(thread, expected);
  }
  loop.stop();
  runner.join();
}

}  // namespace
}  // namespace vurov
