// The trace call: console lines, level and tag filtering, inline tags, assertions and the
// switches. The library's state is put back before each test (see XLogTestSupport.h).

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

namespace vurov {
namespace {

constexpr const char* kShutdownSignature = "static void vurov::LogBuffer::shutdown()";

// Logging on with the settings taken as read, console lines to standard output only.
class XLogConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    gInitialized = true;
    gEnableTracing = 1;
    gTracingOutput = XLOG_OUTPUT_STDOUT;
  }

  // Standard output of one trace call.
  template <typename... Args>
  std::string consoleOf(const char* tag, unsigned level, const char* function, const char* format, Args... args) {
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(xTrace2a(tag, level, function, format, args...));
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(XLogConsole, StartValuesLetOnlySevereLinesAndEnabledTagsThrough) {
  includeOnlyTags({"Enabled"});
  struct Case {
    const char* tag;
    unsigned level;
    bool shown;
  } cases[] = {
      {"Other", 0, true},    {"Other", 1, true},    {"Other", 2, false},   {"Other", 3, false},
      {"Other", 4, false},   {"Enabled", 0, true},  {"Enabled", 1, true},  {"Enabled", 2, true},
      {"Enabled", 3, true},  {"Enabled", 4, false}, {"", 2, true},         {"", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " level " + std::to_string(c.level));
    std::string out = consoleOf(c.tag, c.level, "void vurov::Device::open()", "opened");
    EXPECT_EQ(!out.empty(), c.shown) << out;
  }
}

// Standard output as a pipe, fully buffered as a pipe is: each console line still reaches
// the reader as it is written, while the writer goes on (here: waits to be ended).
TEST_F(XLogConsole, EachConsoleLineReachesAPipeAsItIsWritten) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  std::fflush(stdout);
  const pid_t child = corv::testing::forkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    xTrace2a("", 0, "void vurov::Device::open()", "first line");
    for (;;) ::pause();
  }
  ::close(out[1]);
  std::string read;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       read.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until;) {
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t n = ::read(out[0], bytes, sizeof bytes);
    if (n <= 0) break;
    read.append(bytes, static_cast<size_t>(n));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(out[0]);
  EXPECT_NE(read.find("first line\n"), std::string::npos) << read;
}

TEST_F(XLogConsole, DisabledTagIsHeldBackEvenWhenAllTagsAreEnabled) {
  includeOnlyTags({});
  disableTagFiltering();  // no filtering at all
  gLogTagLevel = 4;
  EXPECT_NE(consoleOf("Noisy", 4, "f", "x"), "");
  gTagsAllDisabled = false;
  // A disabled tag still shows its severe lines.
  includeOnlyTags({});
  gTagsAllDisabled = false;
  {
    std::lock_guard lock(pgTagsMutex());
    pgTagsDisabled->insert("Noisy");
  }
  EXPECT_EQ(consoleOf("Noisy", 2, "f", "x"), "");
  EXPECT_NE(consoleOf("Noisy", 1, "f", "x"), "");
  EXPECT_NE(consoleOf("Quiet", 2, "f", "x"), "");
}

TEST_F(XLogConsole, LineShowsLevelNameAndMessageWithoutRepeatingTheFunction) {
  EXPECT_EQ(consoleOf("LogBuffer", 0, kShutdownSignature, "shutdown now"), "ERROR - LogBuffer::shutdown now\n");
  EXPECT_EQ(consoleOf("LogBuffer", 1, kShutdownSignature, "LogBuffer::shutdown called"),
            "WARNING - LogBuffer::shutdown called\n");
  EXPECT_EQ(consoleOf("x", 0, "void vurov::xlog_info()", "count %d of %s", 3, "five"),
            "ERROR - xlog_info count 3 of five\n");
}

TEST_F(XLogConsole, InlineTagReplacesTheTag) {
  includeOnlyTags({"hid"});
  EXPECT_EQ(consoleOf("Device", 2, "void vurov::MacOSDevice::input()", "-hid- 0x%x [R]: %s", 0x4082, "10 01"),
            "INFO - MacOSDevice::input -hid- 0x4082 [R]: 10 01\n");
  // The call's own tag is not enabled, the inline one is.
  EXPECT_EQ(consoleOf("hid", 2, "f", "-other- x"), "");
}

TEST_F(XLogConsole, LevelAboveVerboseShowsVerbose) {
  gLogTagLevel = 7;
  gTracingLevel = 7;
  EXPECT_EQ(consoleOf("Device", 7, "f", "deep"), "VERBOSE - f deep\n");
}

TEST_F(XLogConsole, CollectsEveryTagOfConsoleCandidates) {
  consoleOf("Beta", 0, "f", "x");
  consoleOf("Alpha", 4, "f", "x");  // above the tag level: not a console candidate
  consoleOf("Device", 3, "f", "-Gamma- x");
  consoleOf("", 0, "f", "x");
  std::lock_guard lock(pgTagsMutex());
  ASSERT_NE(pgAllTags, nullptr);
  EXPECT_EQ(std::vector<std::string>(pgAllTags->begin(), pgAllTags->end()), (std::vector<std::string>{"Beta", "Gamma"}));
}

TEST_F(XLogConsole, IncludeOnlyTagsWithNoNamesKeepsEarlierTags) {
  includeOnlyTags({"Kept"});
  includeOnlyTags({});
  EXPECT_TRUE(gTagsAllDisabled);
  EXPECT_NE(consoleOf("Kept", 2, "f", "x"), "");
  EXPECT_EQ(consoleOf("Other", 2, "f", "x"), "");
}

TEST_F(XLogConsole, SystemLogReceivesTheConsoleLine) {
  gTracingOutput = XLOG_OUTPUT_CONSOLE;
  // With LOG_PERROR the system log copies every message to standard error.
  ::openlog("xlogtest", LOG_PERROR, LOG_USER);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(xTrace2a("Device", 0, "void vurov::Device::open()", "to the system log"));
  std::string err = ::testing::internal::GetCapturedStderr();
  ::closelog();
  EXPECT_NE(err.find("ERROR - Device::open to the system log"), std::string::npos) << err;
}

TEST_F(XLogConsole, AssertWritesAnErrorAndNeverStops) {
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(xAssert(true, "a == b", "file.cpp", 12));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(xAssert(false, "a == b", "file.cpp", 12));
  // The assertion's format ends with a newline of its own.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR - xAssert file.cpp(12): ASSERT FAILURE! Expression: a == b\n\n");
}

TEST_F(XLogConsole, AfterShutdownEveryTagPasses) {
  XLogShutdown();
  EXPECT_FALSE(gTagsAllDisabled);
  EXPECT_NE(consoleOf("Any", 3, "f", "x"), "");
  std::lock_guard lock(pgTagsMutex());
  EXPECT_EQ(pgAllTags, nullptr);  // no longer collected
}

TEST(XLogSwitch, DisabledTraceDoesNothing) {
  gInitialized = true;
  gEnableTracing = 0;
  gTracingOutput = XLOG_OUTPUT_STDOUT | XLOG_OUTPUT_MEMORY;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(xTrace2a("Device", 0, "f", "%s", "x"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(GetLoggingEnabled());
  EXPECT_FALSE(LogBuffer::g().loadCurrent());  // nothing stored
}

TEST(XLogSwitch, GetLoggingEnabledReadsTheSettingsOnceAtStartOnly) {
  xlogtest::TemporaryHome home;
  gStartSettingsRead = false;
  gInitialized = false;
  EXPECT_FALSE(GetLoggingEnabled());  // no settings file: off
  EXPECT_TRUE(gInitialized);
  EXPECT_TRUE(gStartSettingsRead);
  // Later calls read the switch only.
  gInitialized = false;
  EXPECT_FALSE(GetLoggingEnabled());
  EXPECT_FALSE(gInitialized);
}

TEST(XLogSwitch, EnableLoggingWithoutSettingsKeepsFileOutput) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  EXPECT_TRUE(GetLoggingEnabled());
  EXPECT_FALSE(gInitialized);
  EXPECT_TRUE(xTrace2a("Device", 2, "f", "first"));
  EXPECT_TRUE(gInitialized);
  EXPECT_EQ(gTracingOutput, unsigned{XLOG_OUTPUT_FILE});
  EXPECT_EQ(gFileLevel, 4u);
  XLogShutdown();
  EXPECT_EQ(xlogtest::filesIn(home.logFolder()).size(), 1u);
}

}  // namespace
}  // namespace vurov
