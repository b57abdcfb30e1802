#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CrossPlatform/vurov/Source/ChildExecutor.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/TraceFormatting.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using testing::contract_job;
using testing::JobOutcome;
using testing::ManualExecutor;

TEST(ExecutorTest, EmptyHandleFailsTheJobOnTheCallingThreadBeforeReturning) {
  auto inv = job::invoker::create();
  int calls = 0;
  std::string what;
  std::optional<executor_errc> code;
  job j(
      [&] {
        ++calls;
        try {
          inv->run([] { FAIL() << "the real work must not run"; });
        } catch (const executor_error& error) {
          code = error.code();
          what = error.what();
        }
      },
      inv, "empty handle");
  executor().run_job(j);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(code, executor_errc::invalid_executor);
  EXPECT_EQ(what, "executor_error, invalid_executor");
}

// Layered executors over a manual target: which condition refuses a job whose work runs
// after the layer's condition changed.
struct RefusalCase {
  const char* name;
  bool through_child;      // posted to a child executor
  bool through_weak;       // ... whose parent is a weak executor over the target
  bool stop_child;         // the child is stopped before the target runs the job
  bool drop_owner;         // the weak executor's owner is gone before then
  bool with_invoker;       // the job follows the job contract
  bool expect_ran;
  std::optional<executor_errc> expect_refusal;
};

class LayeredRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LayeredRefusal, RefusesWhenTheWorkRuns) {
  const RefusalCase& c = GetParam();
  ManualExecutor target;
  auto owner = std::make_shared<int>(7);
  safe_executor below = target.handle();
  std::unique_ptr<weak_executor> weak;
  if (c.through_weak) {
    weak = std::make_unique<weak_executor>(below, owner);
    below = *weak;
  }
  std::unique_ptr<child_executor> child;
  executor entry = below;
  if (c.through_child) {
    child = std::make_unique<child_executor>(below);
    entry = *child;
  }

  auto outcome = std::make_shared<JobOutcome>();
  bool plain_ran = false;
  if (c.with_invoker) {
    entry.run_job(contract_job(outcome));
  } else {
    entry.run_job(job([&] { plain_ran = true; }, nullptr, "no invoker"));
  }
  EXPECT_EQ(target.impl->pending(), 1u) << "the job reaches the target untouched";

  if (c.stop_child) child->stop();
  if (c.drop_owner) owner.reset();
  target.impl->run_all();

  if (c.with_invoker) {
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(outcome->was_run(), c.expect_ran);
    EXPECT_EQ(outcome->refusal(), c.expect_refusal);
  } else {
    EXPECT_EQ(plain_ran, c.expect_ran);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayeredRefusal,
    ::testing::Values(
        RefusalCase{"ChildRunning", true, false, false, false, true, true, std::nullopt},
        RefusalCase{"ChildStoppedBeforeRun", true, false, true, false, true, false,
                    executor_errc::job_queue_stopped},
        RefusalCase{"WeakOwnerAlive", false, true, false, false, true, true, std::nullopt},
        RefusalCase{"WeakOwnerGone", false, true, false, true, true, false,
                    executor_errc::capture_expired},
        RefusalCase{"ChildOverWeakStoppedChild", true, true, true, false, true, false,
                    executor_errc::job_queue_stopped},
        RefusalCase{"ChildOverWeakOwnerGone", true, true, false, true, true, false,
                    executor_errc::capture_expired},
        // The owner condition is applied first: the weak layer wrapped last.
        RefusalCase{"ChildOverWeakBothRefuse", true, true, true, true, true, false,
                    executor_errc::capture_expired},
        RefusalCase{"NoInvokerPassesStoppedChild", true, false, true, false, false, true,
                    std::nullopt},
        RefusalCase{"NoInvokerPassesGoneOwner", false, true, false, true, false, true,
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecutorTest, DestroyingTheChildStopsIt) {
  ManualExecutor target;
  auto outcome = std::make_shared<JobOutcome>();
  safe_executor copy;
  {
    child_executor child(target.handle());
    copy = child;
  }
  copy.run_job(contract_job(outcome));  // the copy still forwards ...
  target.impl->run_all();
  EXPECT_EQ(outcome->refusal(), executor_errc::job_queue_stopped);  // ... but refuses the work
  EXPECT_FALSE(outcome->was_run());
}

TEST(ExecutorTest, WeakrefRefusesOnceTheOwnerIsGone) {
  ManualExecutor target;
  auto owner = std::make_shared<int>(1);
  safe_executor gated = executor(target.handle()).weakref(owner);
  auto first = std::make_shared<JobOutcome>();
  auto second = std::make_shared<JobOutcome>();
  gated.run_job(contract_job(first));
  target.impl->run_all();
  owner.reset();
  gated.run_job(contract_job(second));
  target.impl->run_all();
  EXPECT_TRUE(first->was_run());
  EXPECT_EQ(second->refusal(), executor_errc::capture_expired);
}

TEST(ExecutorTest, WeakLayerKeepsTheOwnerAliveWhileTheWorkRuns) {
  ManualExecutor target;
  auto owner = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owner;
  weak_executor weak(target.handle(), owner);
  auto inv = job::invoker::create();
  bool alive_inside = false;
  weak.run_job(job(
      [&] {
        inv->run([&] {
          owner.reset();  // the last outside reference goes while the work runs
          alive_inside = !watch.expired();
        });
      },
      inv, "keeps owner"));
  target.impl->run_all();
  EXPECT_TRUE(alive_inside);
  EXPECT_TRUE(watch.expired());
}

TEST(ExecutorTest, FailWithoutInvokerDoesNotCallTheWork) {
  testing::TraceRecorder traces;
  bool called = false;
  job j([&] { called = true; }, nullptr, "silent");
  j.fail(std::make_exception_ptr(executor_error(executor_errc::job_queue_stopped)));
  EXPECT_FALSE(called);
  EXPECT_EQ(traces.count(runtime_log::kWarning, "job (silent) failing silently (no invoker)"), 1);
}

TEST(ExecutorTest, FailReplacesEveryLayerWithTheFailure) {
  ManualExecutor target;
  child_executor child(target.handle());
  auto outcome = std::make_shared<JobOutcome>();
  job j = contract_job(outcome, "failing");
  child.run_job(j);  // installs the child's wrapper on the shared invoker
  j.fail(std::make_exception_ptr(executor_error(executor_errc::invalid_executor)));
  EXPECT_EQ(j.get_invoker()->name(), "job_fail");
  EXPECT_EQ(outcome->refusal(), executor_errc::invalid_executor);
  EXPECT_FALSE(outcome->was_run());
}

TEST(ExecutorTest, ImmediateRunsOnTheCallingThreadAndPassesExceptionsOn) {
  EXPECT_FALSE(immediate() < immediate());
  EXPECT_FALSE(immediate() < immediate());
  auto outcome = std::make_shared<JobOutcome>();
  immediate().run_job(contract_job(outcome));
  EXPECT_TRUE(outcome->was_run());
  EXPECT_EQ(outcome->on_thread(), std::this_thread::get_id());
  EXPECT_THROW(immediate().run_job(job([] { throw std::runtime_error("boom"); }, nullptr, "throws")),
               std::runtime_error);
  EXPECT_THROW(job().execute(), std::bad_function_call);
}

TEST(ExecutorTest, HandlesCompareByImplementation) {
  ManualExecutor a;
  ManualExecutor b;
  executor first = a.handle();
  executor copy = first;
  executor other = b.handle();
  EXPECT_FALSE(first < copy);
  EXPECT_FALSE(copy < first);
  EXPECT_TRUE(first < other || other < first);
  EXPECT_TRUE(static_cast<bool>(first));
  EXPECT_FALSE(static_cast<bool>(executor()));
}

TEST(ExecutorTest, ErrcNames) {
  const std::pair<int, const char*> table[] = {
      {0, "undefined"}, {1, "capture_expired"}, {2, "invalid_executor"},
      {3, "job_queue_stopped"}, {4, "undefined"}, {-1, "undefined"},
  };
  for (const auto& [value, name] : table) {
    executor_errc code = static_cast<executor_errc>(value);
    EXPECT_STREQ(executor_errc_name(code), name) << value;
  }
  EXPECT_STREQ(executor_error(executor_errc::capture_expired).what(), "executor_error, capture_expired");
}

TEST(ExecutorTest, InternalJobQueueIsSharedFromTheCreator) {
  struct Object : virtual IJobQueueAccess {};
  ManualExecutor queue;
  Object creator;
  creator.share_internal_job_queue(queue.handle());
  Object created;
  EXPECT_FALSE(static_cast<bool>(created.internal_job_queue()));
  created.share_internal_job_queue(creator.internal_job_queue());
  EXPECT_EQ(created.internal_job_queue().get_executor_impl(), queue.impl);
}

TEST(TraceFormattingTest, HexBytes) {
  const struct {
    std::vector<unsigned char> bytes;
    const char* text;
  } table[] = {
      {{}, ""},
      {{0x00}, "00"},
      {{0x10, 0xFF, 0x0A}, "10 ff 0a"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(hex_bytes_lowercase(c.bytes.data(), c.bytes.size()), c.text);
  }
}

TEST(TraceFormattingTest, Redact) {
  const struct {
    std::string text;
    unsigned long first, end;
    std::string expected;
  } table[] = {
      {"ab cd", 0, 5, "-- --"},
      {"01 04 00 1d", 3, ~0ul, "01 -- -- --"},
      {"ab cd", 5, 9, "ab cd"},  // first position at the text's length
      {"ab cd", 3, 3, "ab cd"},  // empty range
      {"ab cd", 4, 2, "ab cd"},  // reversed range
      {std::string("a\0b", 3), 0, 3, std::string("-\0-", 3)},
  };
  for (const auto& c : table) {
    EXPECT_EQ(redact(c.text, c.first, c.end), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace vurov
