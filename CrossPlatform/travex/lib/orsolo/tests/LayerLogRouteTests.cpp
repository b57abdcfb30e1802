// Where the layer's lines go: the suite's log by default, the application's loggers in its
// place once the application attaches them, so that the suite's log gets each line once.
// The layer's build of the suite's log writes its console lines to standard output here.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"

namespace corvane::orsolo {
namespace {

using testing::LogLines;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class LayerLogRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ::orsolo::EnableLogging(true);
    ::orsolo::SetTraceOutput(::orsolo::XLOG_OUTPUT_STDOUT);
    ::testing::internal::CaptureStdout();
  }
  void TearDown() override {
    LayerLog::Reset(LayerLog::kDebug);
    LayerLog::SetSink(nullptr);
    ::orsolo::EnableLogging(false);
    // The log's thread reads the settings again after that, HOME among them: it ends here,
    // before the temporary home gives HOME back (setenv beside a getenv is a race).
    ::orsolo::XLogShutdown();
  }
  // What reached the suite's log since the test began.
  std::string SuiteLog() { return ::testing::internal::GetCapturedStdout(); }

  xlogtest::TemporaryHome home;
  std::shared_ptr<LogLines> application = std::make_shared<LogLines>();
};

TEST_F(LayerLogRoute, TheSuitesLogGetsEachLineOnce) {
  ORSOLO_LOG(kWarning, "line before the application's loggers");
  LayerLog::AddSink(application);
  ORSOLO_LOG(kWarning, "line with the application's loggers");
  LayerLog::Reset(LayerLog::kDebug);
  ORSOLO_LOG(kWarning, "line after they were detached");
  const std::string suiteLog = SuiteLog();

  EXPECT_EQ(Occurrences(suiteLog, "line before the application's loggers"), 1u) << suiteLog;
  EXPECT_EQ(Occurrences(suiteLog, "line with the application's loggers"), 0u) << suiteLog;
  EXPECT_EQ(Occurrences(suiteLog, "line after they were detached"), 1u) << suiteLog;
  EXPECT_EQ(application->Count("line before"), 0u);
  EXPECT_EQ(application->Count("line with the application's loggers"), 1u);
  EXPECT_EQ(application->Count("line after"), 0u);
}

TEST_F(LayerLogRoute, ASinkSetInPlaceOfTheSuitesLogStillSeesEveryLine) {
  auto reader = std::make_shared<LogLines>();
  LayerLog::SetSink(reader);
  LayerLog::AddSink(application);
  ORSOLO_LOG(kWarning, "line for both");
  LayerLog::SetSink(nullptr);
  ORSOLO_LOG(kWarning, "line for the application only");
  const std::string suiteLog = SuiteLog();

  EXPECT_EQ(reader->Count("line for both"), 1u);
  EXPECT_EQ(application->Count("line for both"), 1u);
  EXPECT_EQ(application->Count("line for the application only"), 1u);
  EXPECT_EQ(Occurrences(suiteLog, "line for"), 0u) << suiteLog;
}

}  // namespace
}  // namespace corvane::orsolo
