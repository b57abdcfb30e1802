// The runtime's traces reach the device library's log library build. A process of its own:
// the log library keeps process-wide state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"

namespace vurov {
namespace {

TEST(RuntimeLogTest, TracesAreSkippedWhileLoggingIsOffAndWrittenOnceItIsOn) {
  xlogtest::TemporaryHome home;
  bool evaluated = false;
  auto argument = [&] {
    evaluated = true;
    return "x";
  };
  ::testing::internal::CaptureStdout();
  VUROV_TRACE("Untagged", runtime_log::kError, "off %s", argument());
  EXPECT_FALSE(evaluated) << "arguments are not built while logging is off";

  EnableLogging(true);
  SetTraceOutput(XLOG_OUTPUT_STDOUT);
  executor().run_job(job([] {}, nullptr, "orphan"));  // a WARNING line of the runtime
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("job (orphan) failing silently (no invoker)"), std::string::npos) << out;
  EXPECT_EQ(out.find("off x"), std::string::npos);
  EnableLogging(false);
}

// A test that records into its own locals puts its sink back before they go: a trace on
// another thread still inside the old sink must have ended by then, else it writes into
// a dead frame. A sink that replaces itself from inside its own call does not wait on it.
TEST(RuntimeLogTest, ReplacingTheSinkWaitsForCallsStillInsideTheOldOne) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, released = false, replaced = false, sinkEnded = false;
  bool endedBeforeReplaceReturned = false;
  runtime_log::set_sink([&](const runtime_log::Record&) {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    sinkEnded = true;
  });
  std::thread tracer([] { runtime_log::trace("Untagged", runtime_log::kInfo, "test", "held in the sink"); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  std::thread replacer([&] {
    runtime_log::set_sink({});
    std::lock_guard lock(mutex);
    endedBeforeReplaceReturned = sinkEnded;
    replaced = true;
    changed.notify_all();
  });
  {
    // Give a replacement that does not wait the chance to return while the call is held.
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return replaced; });
    released = true;
    changed.notify_all();
  }
  tracer.join();
  replacer.join();
  EXPECT_TRUE(endedBeforeReplaceReturned);

  int calls = 0;
  runtime_log::set_sink([&](const runtime_log::Record&) {
    ++calls;
    runtime_log::set_sink({});
  });
  runtime_log::trace("Untagged", runtime_log::kInfo, "test", "removes its own sink");
  runtime_log::trace("Untagged", runtime_log::kInfo, "test", "no sink left");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vurov
