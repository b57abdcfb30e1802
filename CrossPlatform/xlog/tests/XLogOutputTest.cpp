// File and memory output: the log file's name, records and access rights, the information
// block, DumpLog. The library's state is put back before each test (see XLogTestSupport.h).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"
#include "Platform/plist/Unicode.h"

namespace vurov {
namespace {

using xlogtest::Record;

// Fills the text up to 20 columns: "-Device-" has 8 characters and gets 12 spaces. The size test
// comes first because the subtraction is unsigned; for a text of 25 characters, 20 - 25 would wrap
// round to a huge count.
std::string padded(const std::string& text) { return text + std::string(text.size() < 20 ? 20 - text.size() : 0, ' '); }

// Cuts the name down as the file name and the records carry it. The 20-byte buffer leaves room for
// at most 19 characters and the terminating zero, so the tests compare with this form and not with
// the full process name.
std::string shortProcessName() {
  char full[300];
  char name[20];
  XLogPlatformSpecific::getProcessName(full, sizeof full);
  sanitizeProcessName(full, name, sizeof name);
  return name;
}

TEST(XLogFileOutput, LooseLogFoldersOfTheSuiteAreNarrowed) {
  xlogtest::TemporaryHome home;
  std::filesystem::create_directories(home.logFolder());
  const std::filesystem::path suite = home.logFolder().parent_path();
  // An explicit chmod is needed because the modes given at creation pass through the umask, which
  // would normally turn 0777 into 0755.
  for (const auto& folder : {suite, home.logFolder()}) ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(suite.parent_path().c_str(), 0755), 0);  // "state" is shared: left alone
  char path[512];
  // Asking for the path is the action under test: the call itself narrows folders that already
  // exist.
  ASSERT_TRUE(XLogPlatformSpecific::getLogPath(path, sizeof path));
  struct stat info {};
  for (const auto& folder : {suite, home.logFolder()}) {
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode carries beside the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  ASSERT_EQ(::stat(suite.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(XLogFileOutput, WritesRecordsToANewFileInTheLogFolder) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  const char* signature = "bool vurov::Device::open(int)";
  // The newline inside the format starts a second record, marked "> ", while the one at the end
  // must not add an empty third.
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_INFO, signature, "open two lines\nsecond line\n"));
  // A format that begins with a tag between hyphens overrides the tag argument: the record is
  // filed under "-hid-", not "-Device-", and the prefix disappears from the text.
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_DEBUG, signature, "-hid- report %d", 7));
  EXPECT_TRUE(xTrace2a("", XLOG_LEVEL_VERBOSE, "untaggedCall", "no tag"));
  // Messages reach the file through the log thread, so the file may be read only after the
  // shutdown has written out what is stored.
  XLogShutdown();

  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  const std::string procname = shortProcessName();
  const std::string pid = std::to_string(::getpid());
  // regex_match must cover the whole name, so an extra prefix or suffix fails as well as a wrong
  // field.
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex("xlog_[0-9]{8}_[0-9]{6}_" + pid + "_" + procname + "_vurov\\.dblog")))
      << files[0];

  struct stat info {};
  ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home.logFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::vector<Record> all = xlogtest::records(xlogtest::readFile(files[0]));
  for (const Record& record : all) {
    EXPECT_TRUE(std::regex_match(record.seconds, std::regex("[0-9]+\\.[0-9]{6}"))) << record.seconds;
    EXPECT_TRUE(std::regex_match(record.time, std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}")))
        << record.time;
    EXPECT_EQ(record.pid, pid);
    EXPECT_TRUE(std::regex_match(record.threadModuleProcess, std::regex("<[0-9]{5,}>\\.vurov\\." + procname)))
        << record.threadModuleProcess;
  }

  // Searching by content keeps the checks independent of how many lines the library writes about
  // itself before and after the messages.
  auto twoLines = xlogtest::recordsWith(all, "two lines");
  ASSERT_EQ(twoLines.size(), 1u);
  EXPECT_EQ(twoLines[0].level, "2");
  EXPECT_EQ(twoLines[0].tagField, padded("-Device-"));
  // The signature "bool vurov::Device::open(int)" shrinks to "Device::open": return type,
  // namespace and parameters are dropped.
  EXPECT_EQ(twoLines[0].text, "Device::open two lines");
  auto second = xlogtest::recordsWith(all, "second line");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].text, "> second line");
  // Counted over the whole file: a record made from the final newline would bring a second "> ".
  EXPECT_TRUE(xlogtest::recordsWith(all, "> ").size() == 1u) << "the final newline makes no record";

  auto inlineTag = xlogtest::recordsWith(all, "report 7");
  ASSERT_EQ(inlineTag.size(), 1u);
  EXPECT_EQ(inlineTag[0].tagField, padded("-hid-"));
  EXPECT_EQ(inlineTag[0].text, "Device::open report 7");

  auto untagged = xlogtest::recordsWith(all, "no tag");
  ASSERT_EQ(untagged.size(), 1u);
  // An empty tag still gets its two hyphens, so the column keeps its width of 20.
  EXPECT_EQ(untagged[0].tagField, padded("--"));
  // A name with neither namespace nor parameter list is kept as it stands.
  EXPECT_EQ(untagged[0].text, "untaggedCall no tag");
  EXPECT_EQ(untagged[0].level, "4");

  // The information block and the log thread's and shutdown's own lines.
  for (const char* expected : {"----------------------------------------", "procname=", "namespace=vurov",
                               "defaultEnabled=0, defaultOutput=6, defaultLevel=1, defaultFileLevel=4", "tags= -*",
                               "logfile=", "log thread exiting", "logging is now direct to file"}) {
    EXPECT_FALSE(xlogtest::recordsWith(all, expected).empty()) << expected;
  }
}

// A line end in the format splits the message, but one that arrives in an argument is written as
// visible text. Otherwise a path or a device name could produce lines that look like records of
// the log.
TEST(XLogFileOutput, AnArgumentsLineEndStartsNoRecordOfItsOwn) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  const char* signature = "bool vurov::Device::open(int)";
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_INFO, signature, "path '%s'", "/opt/app\n2026/01/01 forged\r\x1b[1A"));
  XLogShutdown();
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  const std::vector<Record> all = xlogtest::records(xlogtest::readFile(files[0]));
  const auto forged = xlogtest::recordsWith(all, "forged");
  ASSERT_EQ(forged.size(), 1u);
  // The doubled backslashes stand for single ones in the file: the newline becomes the four
  // characters \x0a, the carriage return \x0d and the escape character \x1b. All of it stays in
  // the one record.
  EXPECT_EQ(forged[0].text, "Device::open path '/opt/app\\x0a2026/01/01 forged\\x0d\\x1b[1A'");
  EXPECT_TRUE(xlogtest::recordsWith(all, "> 2026").empty());
}

// A tool id of 400 "€" is longer than a line: its record, cut, is still UTF-8 throughout.
TEST(XLogFileOutput, ALongLineOfWideCharactersIsCutBetweenCharacters) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  std::string tool;
  // Each of these characters takes three bytes, so the argument is 1200 bytes long.
  for (int i = 0; i < 400; ++i) tool += "\xe2\x82\xac";
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_INFO, "void vurov::Tool::change()", "tool %s", tool.c_str()));
  XLogShutdown();
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = xlogtest::readFile(files[0]);
  // A cut after the first or second byte of a character would leave an incomplete sequence, which
  // makes the whole text invalid.
  EXPECT_TRUE(plist::unicode::isValidUtf8(text));
  const auto cut = xlogtest::recordsWith(xlogtest::records(text), "Tool::change tool \xe2\x82\xac");
  ASSERT_EQ(cut.size(), 1u);
  // Requires a complete character directly before the mark, so the cut may not leave stray bytes
  // between them.
  EXPECT_TRUE(cut[0].text.ends_with("\xe2\x82\xac (truncated)")) << cut[0].text;
}

TEST(XLogFileOutput, AfterShutdownMessagesGoStraightToTheFile) {
  xlogtest::TemporaryHome home;
  EnableLogging(true);
  xTrace2a("Device", XLOG_LEVEL_INFO, "f", "before");
  XLogShutdown();
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  // No further shutdown follows before the file is read, so the record has to be in the file by
  // the time the call returns.
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_INFO, "f", "after"));
  EXPECT_EQ(xlogtest::recordsWith(xlogtest::records(xlogtest::readFile(files[0])), "after").size(), 1u);
  // A repeated shutdown is allowed and leaves a line of its own in the file, which is still open.
  LogBuffer::shutdown();
  EXPECT_EQ(xlogtest::recordsWith(xlogtest::records(xlogtest::readFile(files[0])), "already shut down").size(), 1u);
}

TEST(XLogFileOutput, NoHomeMeansNoFile) {
  xlogtest::TemporaryHome home;
  ::unsetenv("HOME");
  // Marks the settings as already read. Otherwise the first message would read them and could
  // replace the values set here.
  gInitialized = true;
  gEnableTracing = 1;
  // Standard output is switched on as well because the failure can't be reported in a file that
  // was never opened.
  gTracingOutput = XLOG_OUTPUT_FILE | XLOG_OUTPUT_STDOUT;
  ::testing::internal::CaptureStdout();
  // A null path makes the function work out the file name itself, which is the step that needs
  // HOME.
  open_logfile(nullptr);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Could not get path for log files"), std::string::npos) << out;
  EXPECT_TRUE(xlogtest::filesIn(home.path()).empty());
}

TEST(XLogFileOutput, SetTraceOutputOpensAndClosesTheFile) {
  xlogtest::TemporaryHome home;
  gInitialized = true;
  gEnableTracing = 1;
  SetTraceOutput(XLOG_OUTPUT_MEMORY);
  EXPECT_TRUE(xlogtest::filesIn(home.logFolder()).empty());
  // Switching the file bit on opens the file at once, before any message is traced.
  SetTraceOutput(XLOG_OUTPUT_FILE);
  auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  xTrace2a("Device", XLOG_LEVEL_INFO, "f", "while the file is open");
  XLogShutdown();  // everything stored so far reaches the file
  // Dropping the file bit closes the file, so the next message must not reach it even though the
  // shutdown has ended buffering.
  SetTraceOutput(XLOG_OUTPUT_MEMORY);
  xTrace2a("Device", XLOG_LEVEL_INFO, "f", "after the file was closed");
  auto all = xlogtest::records(xlogtest::readFile(files[0]));
  // 0x8 is memory and 0x4 is file: the change is recorded in the file that it has just opened.
  EXPECT_EQ(xlogtest::recordsWith(all, "changed flags from 0x8 to 0x4").size(), 1u);
  EXPECT_EQ(xlogtest::recordsWith(all, "while the file is open").size(), 1u);
  EXPECT_TRUE(xlogtest::recordsWith(all, "after the file was closed").empty());
}

TEST(XLogFileOutput, FirstMessageCreatesARingOfTheStartSize) {
  gInitialized = true;
  gEnableTracing = 1;
  gTracingOutput = XLOG_OUTPUT_MEMORY;
  // There is no ring until something is stored, so setting the output bits alone allocates
  // nothing.
  EXPECT_FALSE(LogBuffer::g().loadCurrent());
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_INFO, "f", "first"));
  auto ring = LogBuffer::g().loadCurrent();
  ASSERT_TRUE(ring);
  // The start size is 12500 records and 1250000 bytes, which is 100 bytes a record on average.
  EXPECT_EQ(ring->records(), 12500u);
  EXPECT_EQ(ring->bytes(), 1250000u);
}

TEST(XLogFileOutput, FailedFlushClosesTheFileAndSaysWhy) {
  // This Linux device can be opened for writing but reports a full disk on every write, which
  // gives a repeatable failure without filling anything.
  if (::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "this machine has no /dev/full";
  }
  gInitialized = true;
  gEnableTracing = 1;
  gTracingOutput = XLOG_OUTPUT_FILE | XLOG_OUTPUT_STDOUT;
  LogBuffer::shutdown();  // messages go straight to the file, flushed after each
  ::testing::internal::CaptureStdout();
  open_logfile("/dev/full");
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_ERROR, "f", "to a full disk"));
  // By now the file is closed; this message shows that the failure ends file output only.
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_ERROR, "f", "after the failure"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // On Linux 28 is ENOSPC. The error shows at the flush because stdio buffers the text until then.
  EXPECT_NE(out.find("ERROR - LogFpErrorAndClose fflush failed in insert, errno=28\n"), std::string::npos) << out;
  EXPECT_NE(out.find("after the failure"), std::string::npos) << "console output goes on";
  // The file pointer is shared with the logging code, so it is read under the mutex that guards
  // it.
  std::lock_guard lock(logFileMutex());
  EXPECT_EQ(fpLog, nullptr);
}

// Starts each test with memory as the only output. The temporary home is a member, so it exists
// before SetUp runs and goes away after the test body.
class XLogMemoryOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    gInitialized = true;
    gEnableTracing = 1;
    SetTraceOutput(XLOG_OUTPUT_MEMORY);
  }
  xlogtest::TemporaryHome home_;
};

TEST_F(XLogMemoryOutput, DumpWritesTheStoredMessages) {
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_VERBOSE, "void vurov::Device::poll()", "stored %d", 1));
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_ERROR, "void vurov::Device::poll()", "stored %d", 2));
  EXPECT_TRUE(xlogtest::filesIn(home_.path()).empty()) << "memory output writes no file by itself";

  const std::string path = (home_.path() / "dump.dblog").string();
  // Zero means the dump was written; the other results are covered in the next test.
  EXPECT_EQ(DumpLog(path.c_str()), 0u);
  const auto all = xlogtest::records(xlogtest::readFile(path));
  auto first = xlogtest::recordsWith(all, "stored 1");
  auto second = xlogtest::recordsWith(all, "stored 2");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].text, "Device::poll stored 1");
  // Level 0 is the error level. The verbose message is kept beside it, so both ends of the scale
  // reach the dump.
  EXPECT_EQ(second[0].level, "0");
  // The dump starts from its own information block, so it can be read without a regular log file.
  EXPECT_FALSE(xlogtest::recordsWith(all, "logfile=").empty());
}

// The file bit decides first and gives 1, even together with memory. Without file and memory the
// result is 2, and with memory alone it is 0, or 3 if the target can't be opened.
TEST_F(XLogMemoryOutput, DumpResultsFollowTheOutputBits) {
  const std::string path = (home_.path() / "dump.dblog").string();
  // This folder is never created, so opening the file below it fails.
  const std::string unwritable = (home_.path() / "missing-folder" / "dump.dblog").string();
  struct Case {
    unsigned output;
    const std::string* path;
    unsigned result;
  } cases[] = {
      {XLOG_OUTPUT_CONSOLE | XLOG_OUTPUT_FILE, &path, 1},
      {XLOG_OUTPUT_STDOUT | XLOG_OUTPUT_CONSOLE, &path, 2},
      {XLOG_OUTPUT_MEMORY, &unwritable, 3},
      {XLOG_OUTPUT_MEMORY, &path, 0},
      {XLOG_OUTPUT_MEMORY | XLOG_OUTPUT_FILE, &path, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The bits are set directly because SetTraceOutput would also open or close a log file.
    gTracingOutput = c.output;
    EXPECT_EQ(DumpLog(c.path->c_str()), c.result);
  }
}

}  // namespace
}  // namespace vurov
