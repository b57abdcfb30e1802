/*
 * Checks the promise and future pair: how a value, an exception or a broken promise reaches the
 * handles, and when a result that nobody read is reported. The cases share one idea, a state that
 * counts its future handles and remembers whether its outcome was observed, so much of the
 * checking happens when handles are destroyed at the end of a scope. Trace recorders must exist
 * before the scope they watch ends, because the report is written by the last handle going away.
 * Later parts cover continuations on executors, the operation log, the turning of failures into
 * the last error code, and death tests for conditions that end the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::SwitchOn;
using testing::TraceRecorder;

// Runs fn and returns the code of the future_error it threw. Any other exception type passes
// through and fails the calling test.
template <class Fn>
future_errc future_error_of(Fn&& fn) {
  try {
    fn();
  } catch (const future_error& error) {
    return error.code();
  }
  // Zero stands for no future_error at all, so callers compare with a named code and a missing
  // throw shows up as a mismatch.
  return static_cast<future_errc>(0);
}

TEST(FutureTest, ValueReachesTheFutureOnce) {
  promise<int> p;
  future<int> f = p.get_future();
  EXPECT_TRUE(f.valid());
  p.set_value(42);
  EXPECT_EQ(f.get(), 42);
  // Reading uses the handle up: valid() turns false and the next get() throws no_state instead of
  // returning 42 again.
  EXPECT_FALSE(f.valid());
  try {
    f.get();
    FAIL() << "a second get must fail";
  } catch (const future_error& error) {
    EXPECT_EQ(error.code(), future_errc::no_state);
    EXPECT_STREQ(error.what(), "no_state, vurov future not valid");
  }
  EXPECT_EQ(future_error_of([&] { future<int>().get(); }), future_errc::no_state);
  EXPECT_EQ(future_error_of([&] { future<int>().ignore(); }), future_errc::no_state);
}

TEST(FutureTest, SharedFutureReadsAsOftenAsWanted) {
  promise<std::string> p;
  shared_future<std::string> shared = p.get_future().share();
  p.set_value("answer");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shared.get(), "answer");

  promise<int> failing;
  shared_future<int> failed = failing.get_future().share();
  failing.set_exception(std::make_exception_ptr(std::runtime_error("once")));
  const std::exception* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    try {
      failed.get();
    } catch (const std::runtime_error& error) {
      // The address is kept from the first round and compared in the second. The shared state
      // still holds the exception between the rounds, so comparing the pointers is meaningful.
      if (first == nullptr) first = &error;
      EXPECT_EQ(first, &error) << "the same stored exception object every time";
    }
  }
  EXPECT_NE(first, nullptr);
}

TEST(FutureTest, BrokenPromiseReachesEveryWaiter) {
  auto p = std::make_unique<promise<void>>();
  shared_future<void> shared = p->get_future().share();
  std::string seen_by_waiter;
  std::thread waiter([&] {
    try {
      shared.get();
    } catch (const future_error& error) {
      seen_by_waiter = error.what();
    }
  });
  // The waiter may already be blocked in get() or may not have reached it yet. Both orders must
  // end in broken_promise, so no synchronisation is needed before the promise goes.
  p.reset();
  // The join orders the thread's write to seen_by_waiter before the read below.
  waiter.join();
  EXPECT_EQ(seen_by_waiter, "future_error, broken_promise");
  EXPECT_EQ(future_error_of([&] { shared.get(); }), future_errc::broken_promise);
}

// Neither a second value nor a late exception may replace the stored 1; both attempts throw at the
// promise, and the future never notices them.
TEST(FutureTest, CompletingTwiceKeepsTheFirstOutcome) {
  promise<int> p;
  future<int> f = p.get_future();
  p.set_value(1);
  EXPECT_EQ(future_error_of([&] { p.set_value(2); }), future_errc::promise_already_satisfied);
  EXPECT_EQ(future_error_of([&] { p.set_exception(std::make_exception_ptr(std::runtime_error("x"))); }),
            future_errc::promise_already_satisfied);
  try {
    p.set_value(3);
  } catch (const future_error& error) {
    EXPECT_STREQ(error.what(), "future_error, promise_already_satisfied");
  }
  EXPECT_EQ(f.get(), 1);
}

TEST(FutureTest, ReadyMadeFutures) {
  EXPECT_EQ(make_ready_future(7).get(), 7);
  make_ready_future().get();
  // The helper takes an exception object here and an exception_ptr further down; both must rethrow
  // with the original type.
  future<int> failed = make_exceptional_future<int>(VurovExceptionNoResponse());
  EXPECT_THROW(failed.get(), VurovExceptionNoResponse);
  future<void> failed_void =
      make_exceptional_future<void>(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_THROW(failed_void.get(), std::runtime_error);
}

// When is an unobserved result reported?
struct UnobservedCase {
  const char* name;
  void (*scenario)();
  // Expected number of error records containing "unobserved" once the scenario has returned.
  int unobserved_reports;
  // Expected number of info records saying that unwinding made the result count as observed.
  int observed_by_exception;
};

void drop_unread_ready() {
  promise<int> p;
  p.set_value(1);
  // Locals go in reverse order, so f is dropped before p. It is the last handle and was never
  // read, which gives one report.
  future<int> f = p.get_future();
}
// Same as above without a value: a pending outcome that is dropped counts as unobserved too.
void drop_unread_pending() {
  promise<int> p;
  future<int> f = p.get_future();
}
void drop_read() {
  promise<int> p;
  future<int> f = p.get_future();
  p.set_value(1);
  f.get();
}
void drop_ignored_before_completion() {
  promise<int> p;
  future<int> f = p.get_future();
  // ignore() marks the state before there is an outcome, and the later set_value() does not undo
  // that.
  f.ignore();
  p.set_value(1);
}
void drop_copies_one_read() {
  promise<int> p;
  future<int> f = p.get_future();
  future<int> copy = f;
  p.set_value(1);
  // Observation belongs to the shared state and not to the handle, so reading the copy also covers
  // f.
  copy.get();
}
void drop_copies_unread() {
  promise<int> p;
  future<int> f = p.get_future();
  future<int> copy = f;
  // A moved-from future stays valid, so three handles exist here. Only the last one to go reports,
  // hence one record and not three.
  future<int> moved = std::move(f);
}
// No future was ever taken, so no handle is dropped and nothing is reported.
void promise_without_future() {
  promise<int> p;
  p.set_value(1);
}
void drop_while_exception_propagates() {
  try {
    promise<int> p;
    future<int> f = p.get_future();
    // Destroys f by stack unwinding. The state then writes the info record instead of the error,
    // since the caller had no chance to read it.
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
}

class UnobservedResult : public ::testing::TestWithParam<UnobservedCase> {};

TEST_P(UnobservedResult, IsReportedOnceWhenTheLastHandleGoes) {
  // Has to be recording before the scenario runs; all promises and futures of a scenario are gone
  // when it returns.
  TraceRecorder traces;
  GetParam().scenario();
  EXPECT_EQ(traces.count(runtime_log::kError, "unobserved"), GetParam().unobserved_reports);
  EXPECT_EQ(traces.count(runtime_log::kInfo, "considered observed due to destruction by exception"),
            GetParam().observed_by_exception);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnobservedResult,
    ::testing::Values(UnobservedCase{"UnreadReady", &drop_unread_ready, 1, 0},
                      UnobservedCase{"UnreadPending", &drop_unread_pending, 1, 0},
                      UnobservedCase{"Read", &drop_read, 0, 0},
                      UnobservedCase{"IgnoredBeforeCompletion", &drop_ignored_before_completion, 0, 0},
                      UnobservedCase{"OneOfTwoCopiesRead", &drop_copies_one_read, 0, 0},
                      UnobservedCase{"ThreeCopiesUnread", &drop_copies_unread, 1, 0},
                      UnobservedCase{"NeverAHandle", &promise_without_future, 0, 0},
                      UnobservedCase{"DroppedWhileUnwinding", &drop_while_exception_propagates, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FutureTest, CopiesStartWithoutContinuationExecutorAndMovedFromStaysValid) {
  testing::ManualExecutor manual;
  promise<int> p;
  future<int> f = p.get_future();
  // The executor is set on this handle only; the copy made next must not inherit it.
  f.on(manual.handle());
  future<int> copy = f;
  std::promise<std::thread::id> ran_on;
  copy.then([&](future<int> a) { ran_on.set_value(std::this_thread::get_id()); return a.get(); }, "copy")
      .ignore();
  future<int> moved = std::move(f);
  EXPECT_TRUE(f.valid());
  EXPECT_TRUE(moved.valid());
  p.set_value(3);
  EXPECT_EQ(manual.impl->pending(), 0u) << "the copy's continuation does not use the original's executor";
  // Blocks until the continuation has run, then shows that it ran on another thread than this one.
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());  // thread pool
  EXPECT_EQ(moved.get(), 3);
  f.ignore();
}

// An executor whose dispatch fails.
class RefusingDispatch : public IExecutor {
 public:
  // Throws with the job still in its parameter. The job is destroyed unrun, and with it the
  // promise of the continuation, which is why "dropped" ends in broken_promise.
  void run_job(job) override { throw std::runtime_error("cannot dispatch"); }
};

TEST(FutureTest, ACallbackThatThrowsDoesNotStopTheOthers) {
  TraceRecorder traces;
  promise<int> p;
  future<int> f = p.get_future();
  shared_future<int> shared = f.share();
  auto dropped = shared_future<int>(shared).on(executor(std::make_shared<RefusingDispatch>()))
                     .then([](future<int> a) { return a.get(); }, "dropped");
  auto second = shared_future<int>(shared).on(immediate()).then([](future<int> a) { return a.get() + 1; },
                                                                  "second");
  // Completion triggers both continuations. The refusal of the first is logged, and the second
  // still yields 1 + 1 = 2.
  p.set_value(1);
  EXPECT_EQ(traces.count(runtime_log::kError, "packaged continuation threw exception"), 1);
  EXPECT_EQ(second.get(), 2);
  EXPECT_EQ(future_error_of([&] { dropped.get(); }), future_errc::broken_promise);
  EXPECT_EQ(shared.get(), 1);
}

TEST(FutureTest, WaitDoesNotObserve) {
  TraceRecorder traces;
  {
    promise<int> p;
    future<int> f = p.get_future();
    p.set_value(1);
    // Waits for readiness without consuming: the handle stays valid, and leaving the block still
    // produces the report.
    f.wait();
    EXPECT_TRUE(f.valid());
  }
  EXPECT_EQ(traces.count(runtime_log::kError, "unobserved"), 1);
}

TEST(FutureTest, FutureLogRecordsOperationsWithTheHandleCount) {
  // Must come before the promise, because the constructor entry is one of those looked for.
  SwitchOn logging(executor::g_future_logging);
  promise<int> p;
  future<int> f = p.get_future();
  p.set_value(5);
  f.get();
  // get() has made f invalid for reading, yet the handle still gives access to its state and log.
  auto entries = f.get_shared_state()->future_log_entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "get, count=1"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "promise ctor, count=0"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "added future, nonvoid construct from state, count=1"),
            entries.end());

  // Declared outside the try block so that the state outlives the unwinding. This pointer is no
  // future handle, so the logged count stays at 1.
  std::shared_ptr<future_shared_state_void> state;
  try {
    promise<void> q;
    future<void> g = q.get_future();
    state = g.get_shared_state();
    q.set_value();
    g.ignore();
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  auto unwinding = state->future_log_entries();
  EXPECT_NE(std::find(unwinding.begin(), unwinding.end(), "removing future, void destructor, count=1exception"),
            unwinding.end());
}

TEST(FutureTest, LogIsEmptyWhileLoggingIsOff) {
  promise<int> p;
  future<int> f = p.get_future();
  p.set_value(1);
  f.get();
  EXPECT_TRUE(f.get_shared_state()->future_log_entries().empty());
}

TEST(GetAndCatchTest, LibraryFailuresBecomeTheLastError) {
  const struct {
    const char* name;
    std::exception_ptr failure;
    ErrorCode code;
  } table[] = {
      {"vurov", std::make_exception_ptr(VurovExceptionNoResponse(nullptr, 4)), ErrorCode::NoResponse},
      {"executor", std::make_exception_ptr(executor_error(executor_errc::capture_expired)),
       ErrorCode::CaptureExpired},
  };
  for (const auto& c : table) {
    // A value that no row expects, so an errcode left unwritten would be noticed.
    errcode = ErrorCode::Failure;
    EXPECT_EQ(get_and_catch<int>(make_exceptional_future<int>(c.failure)), 0) << c.name;
    EXPECT_EQ(errcode, c.code) << c.name;
  }
  errcode = ErrorCode::Failure;
  EXPECT_EQ(get_and_catch<int>(make_ready_future(9)), 9);
  EXPECT_EQ(errcode, ErrorCode::Success);
  // An exception that is not one of the library's own is not turned into an error code but reaches
  // the caller.
  EXPECT_THROW(get_and_catch<void>(make_exceptional_future<void>(std::make_exception_ptr(std::logic_error("x")))),
               std::logic_error);
  get_and_catch<void>(make_exceptional_future<void>(VurovExceptionDeviceRemoved()));
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  // The last error outlives this test, so it is reset for whatever runs next.
  clear_last_error();
}

// A state whose guard words a test can overwrite.
class CorruptibleState : public future_shared_state_void {
 public:
  void overwrite_front() { front_guard_ = 0; }
  void overwrite_back() { back_guard_ = 0; }
};

// EXPECT_DEATH matches its pattern against the stderr of the dying process, so the trace has to be
// written there.
void print_traces_to_stderr() {
  runtime_log::set_sink([](const runtime_log::Record& record) {
    std::fprintf(stderr, "%s\n", record.message.c_str());
  });
}

TEST(FutureDeathTest, OverwrittenGuardStopsTheProcess) {
  // The threadsafe style starts the binary afresh for the statement instead of only forking, which
  // matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        print_traces_to_stderr();
        auto state = std::make_shared<CorruptibleState>();
        state->overwrite_front();
        state->future_added();
      },
      "Detected heap corruption");
  EXPECT_DEATH(
      {
        print_traces_to_stderr();
        auto state = std::make_shared<CorruptibleState>();
        state->overwrite_back();
        state->make_ready();
      },
      "Detected heap corruption");
}

// The abort switch is set inside the death statement, so it changes the child process only.
TEST(FutureDeathTest, UnobservedResultStopsTheProcessWhenAbortOnLogicErrorIsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        print_traces_to_stderr();
        executor::g_abort_on_logic_error = true;
        promise<int> p;
        future<int> f = p.get_future();
      },
      "throw_future_err: 6, Future being destructed without prior get\\(\\) or ignore\\(\\) call");
}

TEST(FutureDeathTest, LogicErrorsStopTheProcessWhenAbortOnLogicErrorIsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        print_traces_to_stderr();
        executor::g_abort_on_logic_error = true;
        future<int>().get();
      },
      "throw_future_err: 4, vurov future not valid");
}

}  // namespace
}  // namespace vurov
