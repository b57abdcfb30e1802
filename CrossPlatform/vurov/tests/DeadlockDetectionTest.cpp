/*
 * Checks which waits the runtime refuses because they would block a thread that must not block or
 * could never finish, and that other waits go through. Most scenarios run as a job on a one-thread
 * queue, and the helper turns the result into text: "waited" or the message of the future_error.
 * Detection is a global switch, held on by a scoped object while a test needs it. The last tests
 * look at the required executors recorded in the shared state, on which the deadlock checks rely.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::SwitchOn;

// Runs `body` as a job on `queue` and returns what it reported.
template <class Body>
std::string on_queue(job_queue& queue, Body body) {
  // The caller blocks until the job has set this, so body may refer to the caller's locals. Only a
  // future_error becomes an outcome; body must not let another exception out, since the outcome
  // would then stay unset.
  std::promise<std::string> outcome;
  queue.run_job(job(
      [&] {
        try {
          body();
          outcome.set_value("waited");
        } catch (const future_error& error) {
          outcome.set_value(error.what());
        }
      },
      nullptr, "waits"));
  return outcome.get_future().get();
}

const std::string kMustNotWait = "must_not_wait, vurov waiting in context which must not block";
// Reported when the wait comes second: the future already requires the executor that the wait is
// about to block.
const std::string kBlockingRequired =
    "will_deadlock, blocking the executor required to complete continuation, will deadlock";
// Reported when the requirement comes second: the executor was recorded as blocked before the
// future came to need it.
const std::string kRequiredBlocked =
    "will_deadlock, executor required to complete continuation is blocked, will deadlock";

// A wait on a thread that must not block, by how the future was made.
struct MustNotBlockCase {
  const char* name;
  bool detection;
  // A function and not a finished future, so that the future is both made and waited for inside
  // the job on the nonblocking queue.
  future<int> (*make)();
  std::string outcome;
};

// The handle is taken while the state is pending, so a wait on it is checked even though the value
// has arrived by then.
future<int> completed_after_get_future() {
  promise<int> p;
  future<int> f = p.get_future();
  p.set_value(1);
  return f;
}
// Here the state is complete when the handle is taken, which exempts the handle from the check.
future<int> get_future_after_completion() {
  promise<int> p;
  p.set_value(1);
  return p.get_future();
}
future<int> ready_made() { return make_ready_future(1); }

class MustNotBlock : public ::testing::TestWithParam<MustNotBlockCase> {};

TEST_P(MustNotBlock, RefusesWaitsOfAHandleWithoutSkipCheck) {
  const auto& c = GetParam();
  std::unique_ptr<SwitchOn> detection;
  // The switch lasts as long as its object; the pointer keeps it on until the test ends, and
  // leaves it untouched when the case wants detection off.
  if (c.detection) detection = std::make_unique<SwitchOn>(executor::g_deadlock_detection);
  job_queue queue("nonblocking", job_queue_type::nonblocking, 1);
  EXPECT_EQ(on_queue(queue,
                     [&] {
                       future<int> f = c.make();
                       f.get();
                     }),
            c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MustNotBlock,
    ::testing::Values(
        MustNotBlockCase{"ReadyStateDetectionOn", true, &completed_after_get_future, kMustNotWait},
        MustNotBlockCase{"ReadyStateDetectionOff", false, &completed_after_get_future, "waited"},
        MustNotBlockCase{"GetFutureOfCompletedPromise", true, &get_future_after_completion, "waited"},
        MustNotBlockCase{"MakeReadyFuture", true, &ready_made, "waited"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeadlockDetectionTest, OnlyThreadWaitingForItsOwnContinuationIsRefused) {
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue queue("single", job_queue_type::blocking, 1);
  promise<int> source;
  executor self = queue;
  EXPECT_EQ(on_queue(queue,
                     [&] {
                       auto next = source.get_future().on(self).then([](future<int> a) { return a.get(); },
                                                                      "same executor");
                       // The continuation needs the one thread that is waiting here, so it could
                       // not run even if the source completed. The source never does, so without
                       // the refusal this call would hang.
                       next.get();
                     }),
            kBlockingRequired);
}

TEST(DeadlockDetectionTest, WaitingOnTheSourceOfAContinuationRequiringTheExecutorIsRefused) {
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue queue("single", job_queue_type::blocking, 1);
  executor self = queue;
  // Lives outside the job, unlike inner, which is completed before the job's body ends.
  promise<int> chained;
  EXPECT_EQ(on_queue(queue,
                     [&] {
                       // `waited` completes only after a continuation on this queue ran.
                       promise<int> inner;
                       auto through_queue =
                           inner.get_future().on(self).then([](future<int> a) { return a.get(); }, "needs queue");
                       // Chaining passes the requirement on: the future of `chained` has no
                       // continuation of its own, yet it depends on this queue through
                       // through_queue.
                       chained.set_value(std::move(through_queue));
                       future<int> waited = chained.get_future();
                       // Only queues the continuation, because the queue's single thread is still
                       // busy with this body. The wait that follows could therefore not end.
                       inner.set_value(1);
                       waited.get();
                     }),
            kBlockingRequired);
}

TEST(DeadlockDetectionTest, RequiringAnExecutorThatIsAlreadyBlockedIsRefused) {
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue queue("single", job_queue_type::blocking, 1);
  executor self = queue;
  promise<int> p;
  future<int> f = p.get_future();
  std::string outcome = on_queue(queue, [&] {
    tl_single_threaded_executor.insert(self);  // already there: the queue has one thread
    // No wait takes place. Recording the blocked executor first and the required one second makes
    // the second call throw.
    f.get_shared_state()->add_blocked_executor(tl_single_threaded_executor);
    f.get_shared_state()->add_required_executor(self);
  });
  EXPECT_EQ(outcome, kRequiredBlocked);
  // The refused future is still pending; completing and ignoring it leaves nothing unobserved.
  p.set_value(0);
  f.ignore();
}

TEST(DeadlockDetectionTest, ThreadPoolContinuationNeverFailsAWait) {
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue queue("single", job_queue_type::blocking, 1);
  promise<int> source;
  EXPECT_EQ(on_queue(queue,
                     [&] {
                       // No executor is named, so the continuation goes to the thread pool and can
                       // finish while the queue's only thread waits.
                       auto next = source.get_future().then([](future<int> a) { return a.get(); }, "pool");
                       source.set_value(3);
                       next.get();
                     }),
            "waited");
}

TEST(DeadlockDetectionTest, NothingIsRecordedWhileDetectionIsOff) {
  job_queue queue("single", job_queue_type::blocking, 1);
  promise<int> source;
  // The continuation does need the queue, so the empty set below comes from detection being off.
  auto next = source.get_future().on(queue).then([](future<int> a) { return a.get(); }, "unrecorded");
  EXPECT_TRUE(next.get_shared_state()->get_required().empty());
  source.set_value(1);
  EXPECT_EQ(next.get(), 1);
}

TEST(DeadlockDetectionTest, ContinuationRecordsItsExecutorAsRequired) {
  SwitchOn detection(executor::g_deadlock_detection);
  job_queue queue("single", job_queue_type::blocking, 1);
  executor self = queue;
  promise<int> source;
  auto next = source.get_future().on(self).then([](future<int> a) { return a.get(); }, "recorded");
  // Read before the source completes, while the continuation is still outstanding.
  auto required = next.get_shared_state()->get_required();
  EXPECT_EQ(required.size(), 1u);
  EXPECT_EQ(required.count(self), 1u);
  // A job started through run_impl records its executor in the same way, although no source future
  // is involved.
  future<int> ran = self.run_impl([] { return 2; }, "run_impl");
  required = ran.get_shared_state()->get_required();
  EXPECT_EQ(required.size(), 1u);
  EXPECT_EQ(required.count(self), 1u);
  source.set_value(1);
  EXPECT_EQ(next.get(), 1);
  EXPECT_EQ(ran.get(), 2);
}

}  // namespace
}  // namespace vurov
