/*
 * Checks where and when a continuation attached with then runs, and how its result, exception or
 * returned future ends up in the future that then hands back. The parameterised cases repeat the
 * same checks on an immediate, a manually pumped and a single-threaded queue executor, through a
 * fixture that attaches first, completes the source afterwards and then lets the executor run. The
 * plain tests cover what needs its own set-up: completed sources, chained promises, expired
 * owners, stopped queues and the thread-local pointer to the running continuation.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::ManualExecutor;
using testing::SwitchOn;
using testing::TraceRecorder;

// Turns the outcome into text so that one comparison covers both cases: a callable that does not
// throw yields "no failure", which differs from the message a test expects.
template <class Fn>
std::string failure_of(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

// Where a continuation is to run, and how the test makes that executor run it.
enum class Where { Immediate, Manual, Queue };

// The manual executor exists whichever kind is chosen, so a test may call run_all on it without
// looking at the parameter; the queue is created for Where::Queue alone.
struct Place {
  Where where;
  ManualExecutor manual;
  std::unique_ptr<job_queue> queue;
  std::thread::id queue_thread;

  explicit Place(Where w) : where(w) {
    if (w == Where::Queue) {
      queue = std::make_unique<job_queue>("continuations", job_queue_type::blocking, 1);
      std::promise<std::thread::id> id;
      // Learns the worker's id by running a job on it. The get below blocks until that job has
      // run, and with one worker thread later continuations must report the same id.
      queue->run_job(job([&] { id.set_value(std::this_thread::get_id()); }, nullptr, "probe"));
      queue_thread = id.get_future().get();
    }
  }
  executor handle() const {
    switch (where) {
      case Where::Immediate: return immediate();
      case Where::Manual: return manual.handle();
      case Where::Queue: return *queue;
    }
    // Reached only if `where` holds a value outside the enumerators.
    return executor();
  }
  std::thread::id expected_thread() const {
    // Immediate and manual continuations run inside set_value or run_all, so this must be called
    // on the thread that makes those calls.
    return where == Where::Queue ? queue_thread : std::this_thread::get_id();
  }
};

class ContinuationKinds : public ::testing::TestWithParam<Where> {
 protected:
  // Attaches `callable` on the named executor, completes the source with 20, lets the
  // executor run, and returns the continuation's future and the thread it ran on.
  template <class F>
  auto run(F callable) {
    // Local to this call, so the queue is destroyed on return; the wait further down makes sure
    // the continuation has finished by then.
    Place place(GetParam());
    promise<int> source;
    auto ran_on = std::make_shared<std::thread::id>();
    auto next = source.get_future().on(place.handle()).then(
        [callable, ran_on](future<int> a) {
          *ran_on = std::this_thread::get_id();
          return callable(std::move(a));
        },
        "kind");
    // The source completes after the continuation was attached, so this call is what dispatches
    // it; the immediate executor runs the callable before set_value returns.
    source.set_value(20);
    if (GetParam() == Where::Manual) {
      // Checked for the manual executor alone: an immediate continuation has already finished
      // here, and a queued one may have.
      EXPECT_FALSE(next.get_shared_state()->is_ready()) << "waits for its executor";
      EXPECT_EQ(place.manual.impl->pending(), 1u);
      place.manual.impl->run_all();
    }
    next.wait();
    EXPECT_EQ(*ran_on, place.expected_thread());
    return next;
  }
};

TEST_P(ContinuationKinds, ReturnsNothing) {
  auto seen = std::make_shared<int>(0);
  future<void> next = run([seen](future<int> a) { *seen = a.get(); });
  next.get();
  EXPECT_EQ(*seen, 20);
}

TEST_P(ContinuationKinds, ReturnsAValue) {
  // The source holds 20, so the callable returns "21".
  future<std::string> next = run([](future<int> a) { return std::to_string(a.get() + 1); });
  EXPECT_EQ(next.get(), "21");
}

TEST_P(ContinuationKinds, ReturnsAFutureOfAValue) {
  // The returned future is unwrapped: next is a future<int> holding 20 * 2 = 40, not a future of a
  // future.
  future<int> next = run([](future<int> a) { return make_ready_future(a.get() * 2); });
  EXPECT_EQ(next.get(), 40);
}

TEST_P(ContinuationKinds, ReturnsAFutureWithoutValue) {
  future<void> next = run([](future<int> a) {
    // Marks the argument as dealt with; dropping a completed future without get or ignore leads to
    // an "unobserved" error trace.
    a.ignore();
    return make_ready_future();
  });
  next.get();
}

TEST_P(ContinuationKinds, ThrowingCallableFailsTheFuture) {
  // The explicit return type is needed because the body only throws; it would otherwise be deduced
  // as void and next would not be a future<int>.
  future<int> next = run([](future<int> a) -> int {
    a.ignore();
    throw std::runtime_error("callable failed");
  });
  EXPECT_EQ(failure_of([&] { next.get(); }), "callable failed");
}

TEST_P(ContinuationKinds, FailedSourceReachesTheCallable) {
  // Builds its own place because run always completes the source with a value. The callable is
  // still called for a failed source, and its a.get() rethrows the stored exception into next.
  Place place(GetParam());
  promise<int> source;
  auto next = source.get_future().on(place.handle()).then([](future<int> a) { return a.get(); }, "rethrow");
  source.set_exception(std::make_exception_ptr(std::out_of_range("source failed")));
  // Has nothing to run unless the manual executor was chosen.
  place.manual.impl->run_all();
  EXPECT_THROW(next.get(), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Executors, ContinuationKinds,
                         ::testing::Values(Where::Immediate, Where::Manual, Where::Queue),
                         [](const auto& info) {
                           // The returned text becomes part of the test name, so it must be unique
                           // and made of letters, digits or underscores.
                           switch (info.param) {
                             case Where::Immediate: return std::string("Immediate");
                             case Where::Manual: return std::string("Manual");
                             case Where::Queue: return std::string("JobQueue");
                           }
                           return std::string();
                         });

TEST(ContinuationTest, ThenOnACompletedFutureDispatchesBeforeReturning) {
  bool ran = false;
  auto next = make_ready_future(1).on(immediate()).then([&](future<int> a) { ran = a.get() == 1; }, "ready");
  // Tested before next.get(), so a continuation that ran only during the wait would be noticed. It
  // also makes capturing `ran` by reference sound.
  EXPECT_TRUE(ran);
  next.get();

  ManualExecutor manual;
  // No set_value follows: with a completed source, then itself queues the job.
  auto queued = make_ready_future(1).on(manual.handle()).then([](future<int> a) { return a.get(); }, "queued");
  EXPECT_EQ(manual.impl->pending(), 1u);
  manual.impl->run_all();
  EXPECT_EQ(queued.get(), 1);
}

TEST(ContinuationTest, WithoutOnTheContinuationRunsOnTheThreadPool) {
  // Required executors are recorded only while detection is on, so without this the empty set
  // below would prove nothing.
  SwitchOn detection(executor::g_deadlock_detection);
  promise<int> p;
  // Yields -1 if the thread it runs on is marked as one that must not block, so getting 5 also
  // shows that pool threads are not.
  auto next = p.get_future().then([](future<int> a) { return tl_must_not_block ? -1 : a.get(); }, "pool");
  EXPECT_TRUE(next.get_shared_state()->get_required().empty());
  p.set_value(5);
  EXPECT_EQ(next.get(), 5);
}

TEST(ContinuationTest, OneShotFutureContinuesOnceSharedFutureMoreOften) {
  promise<int> p;
  future<int> f = p.get_future();
  auto first = f.on(immediate()).then([](future<int> a) { return a.get(); }, "first");
  // The first then used up f, so the second throws at once instead of returning a failed future.
  EXPECT_THROW(f.then([](future<int> a) { return a.get(); }, "second"), future_error);

  promise<int> q;
  shared_future<int> shared = q.get_future().share();
  shared.on(immediate());
  auto one = shared.then([](future<int> a) { return a.get() + 1; }, "one");
  auto two = shared.then([](future<int> a) { return a.get() + 2; }, "two");
  // Both continuations of the shared future see the same 10 and give 10 + 1 = 11 and 10 + 2 = 12.
  q.set_value(10);
  p.set_value(1);
  EXPECT_EQ(first.get(), 1);
  EXPECT_EQ(one.get(), 11);
  EXPECT_EQ(two.get(), 12);
  shared.ignore();
}

TEST(ContinuationTest, AReturnedFutureThatFailsFailsTheContinuation) {
  promise<int> inner;
  auto next = make_ready_future(1).on(immediate()).then(
      [&](future<int> a) {
        a.ignore();
        return inner.get_future();
      },
      "returns pending");
  // The callable has already run, but next takes over the outcome of the future it returned, and
  // that one is still pending.
  EXPECT_FALSE(next.get_shared_state()->is_ready());
  inner.set_exception(std::make_exception_ptr(std::length_error("inner failed")));
  EXPECT_EQ(failure_of([&] { next.get(); }), "inner failed");
}

TEST(ContinuationTest, ChainingToACompletedFutureCompletesAtOnce) {
  future<int> chained;
  {
    promise<int> p;
    chained = p.get_future();
    p.set_value(make_ready_future(8));
    EXPECT_TRUE(chained.get_shared_state()->is_ready());
  }  // destroying the chained promise breaks nothing
  EXPECT_EQ(chained.get(), 8);

  promise<void> later;
  future<void> chained_later;
  {
    promise<void> p;
    chained_later = p.get_future();
    p.set_value(later.get_future());
  }
  EXPECT_FALSE(chained_later.get_shared_state()->is_ready()) << "the duty moved to the chain";
  later.set_value();
  chained_later.get();
}

TEST(ContinuationTest, ChainingCarriesABrokenSource) {
  future<int> chained;
  {
    // Declared before p and therefore destroyed after it. By then p has handed its duty to the
    // source's future, so the broken promise that chained reports comes from the source.
    auto source = std::make_unique<promise<int>>();
    promise<int> p;
    chained = p.get_future();
    p.set_value(source->get_future());
  }
  try {
    chained.get();
    FAIL();
  } catch (const future_error& error) {
    EXPECT_EQ(error.code(), future_errc::broken_promise);
  }
}

TEST(ContinuationTest, ACallableThatIgnoresItsArgumentCausesTheUnobservedReport) {
  TraceRecorder traces;
  {
    promise<int> p;
    auto next = p.get_future().on(immediate()).then([](future<int>) {}, "ignores argument");
    p.set_value(1);
    // Observes the continuation's own result, leaving the dropped argument as the one thing to
    // report. The scope closes before the count so that the handles are gone by then.
    next.get();
  }
  EXPECT_EQ(traces.count(runtime_log::kError, "unobserved"), 1);
}

TEST(ContinuationTest, GoneWeakOwnerFailsTheContinuationWithoutRunningIt) {
  ManualExecutor manual;
  auto owner = std::make_shared<int>(1);
  bool ran = false;
  promise<int> p;
  auto next = p.get_future().on(manual.handle()).weakref(owner).then(
      [&](future<int> a) {
        ran = true;
        return a.get();
      },
      "gated");
  p.set_value(1);
  // The job is already queued at this point, so the owner is checked when the job runs, not when
  // it is posted.
  owner.reset();
  manual.impl->run_all();
  EXPECT_FALSE(ran);
  try {
    next.get();
    FAIL();
  } catch (const executor_error& error) {
    EXPECT_EQ(error.code(), executor_errc::capture_expired);
  }
}

TEST(ContinuationTest, AStoppedExecutorFailsTheContinuation) {
  job_queue queue("stopped", job_queue_type::blocking, 1);
  queue.stop();
  // The refusal does not come out of then; it is stored in next and thrown by get.
  auto next = make_ready_future(1).on(queue).then([](future<int> a) { return a.get(); }, "refused");
  try {
    next.get();
    FAIL();
  } catch (const executor_error& error) {
    EXPECT_EQ(error.code(), executor_errc::job_queue_stopped);
  }
  auto empty = make_ready_future(1).on(executor()).then([](future<int> a) { return a.get(); }, "pool");
  EXPECT_EQ(empty.get(), 1) << "an empty executor means the thread pool";
}

TEST(ContinuationTest, RunImplRunsTheCallableAsAJob) {
  job_queue queue("run_impl", job_queue_type::blocking, 1);
  const executor& where = queue;
  future<int> value = where.run_impl([] { return 4; }, "value");
  future<void> nothing = where.run_impl([] {}, "nothing");
  future<int> chained = where.run_impl([] { return make_ready_future(6); }, "future");
  EXPECT_EQ(value.get(), 4);
  nothing.get();
  EXPECT_EQ(chained.get(), 6);

  // The earlier results were fetched first, so stopping the queue affects the last job alone. Its
  // failure also arrives through the future.
  queue.stop();
  future<int> refused = where.run_impl([] { return 1; }, "refused");
  EXPECT_THROW(refused.get(), executor_error);
}

TEST(ContinuationTest, TheRunningContinuationIsKnownToItsThread) {
  ManualExecutor manual;
  promise<int> p;
  future_shared_state_void* seen = nullptr;
  auto next = p.get_future().on(manual.handle()).then(
      [&](future<int> a) {
        seen = tl_continuation_promise_shared_state;
        return a.get();
      },
      "knows itself");
  p.set_value(1);
  manual.impl->run_all();
  // While a continuation runs, the thread-local pointer names the state of the future that then
  // returned, not the state of the source.
  EXPECT_EQ(seen, next.get_shared_state().get());
  // run_all executes the job on this thread, so the value read here is the one the job left
  // behind.
  EXPECT_EQ(tl_continuation_promise_shared_state, nullptr) << "restored after the job";
  next.get();
}

}  // namespace
}  // namespace vurov
