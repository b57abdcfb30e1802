// The runtime's traces reach the device library's log library build. A process of its own:
// the log library keeps process-wide state.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vurov
