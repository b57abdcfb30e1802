// Purging old log files: age against the newest file of the same program and module, with
// file times set through utimensat.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"

namespace vurov {
namespace {

constexpr int64_t kDay = 86400;

// Sets a file's access and modification time to the given number of seconds before now. The stream
// is a temporary that closes at the end of its statement; a later close could write the text then
// and reset the time.
void makeFile(const std::filesystem::path& path, const struct timespec& now, int64_t secondsBeforeNow) {
  std::ofstream(path) << "x\n";
  struct timespec times[2];
  times[0] = now;
  times[0].tv_sec -= secondsBeforeNow;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A set makes the comparison independent of the order in which the folder lists its files.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& path : xlogtest::filesIn(folder)) {
    names.insert(path.filename().string());
  }
  return names;
}

TEST(XLogPurge, RemovesFilesSevenDaysOlderThanTheNewestOfTheSameProgramAndModule) {
  xlogtest::TemporaryHome home;
  char folder[300];
  ASSERT_TRUE(XLogPlatformSpecific::getLogPath(folder, sizeof folder));
  const std::filesystem::path logs = folder;
  // Ages relative to the newest candidate, which is itself 3 days old: the clock plays no part.
  const int64_t base = 3 * kDay;
  // Ages are in seconds. The second file is 6 * 86400 + 77760 = 596160 seconds older than the
  // newest, just short of the 604800 that make seven days.
  struct File {
    const char* name;
    int64_t age;
    bool kept;
  } files[] = {
      {"xlog_20260101_000000_10_prog_vurov.dblog", base, true},
      {"xlog_20260101_000001_11_prog_vurov.dblog", base + 6 * kDay + 9 * kDay / 10, true},  // 6.9 days
      {"xlog_20260101_000002_12_prog_vurov.dblog", base + 7 * kDay, false},                 // 7.0 days
      {"xlog_20260101_000003_13_prog_vurov.dblog", base + 40 * kDay, false},
      {"xlog_20260101_000004_14_other_vurov.dblog", base + 40 * kDay, true},  // another program
      {"xlog_20260101_000005_15_prog_gesture.dblog", base + 40 * kDay, true},  // another module
      {"xlog_20260101_000006_16_prog_vurov.txt", base + 40 * kDay, true},
      {"notes_prog_vurov.dblog", base + 40 * kDay, true},
  };
  std::set<std::string> kept;
  struct timespec now {};
  // The clock is read once for all files, so the difference of exactly seven days isn't shifted by
  // the time it takes to create them.
  clock_gettime(CLOCK_REALTIME, &now);
  for (const File& file : files) {
    makeFile(logs / file.name, now, file.age);
    if (file.kept) {
      kept.insert(file.name);
    }
  }

  gInitialized = true;
  gEnableTracing = 1;
  gTracingOutput = XLOG_OUTPUT_STDOUT;
  // Both levels are opened fully so that the lines about kept and purged files are printed and can
  // be checked.
  gTracingLevel = XLOG_LEVEL_VERBOSE;
  gLogTagLevel = XLOG_LEVEL_VERBOSE;
  ::testing::internal::CaptureStdout();
  XLogPlatformSpecific::purgeOldLogFiles("prog", "vurov");
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(namesIn(logs), kept);
  // The days are counted from the newest matching file and rounded down: 6.9 becomes 6, and the
  // newest itself shows 0 although it is three days old.
  for (const char* line : {"Purging 7 day old log file", "Purging 40 day old log file", "Keeping 6 day old log file",
                           "Keeping 0 day old log file"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

TEST(XLogPurge, NoLogFolderWithoutHome) {
  xlogtest::TemporaryHome home;
  ::unsetenv("HOME");
  char folder[300];
  EXPECT_FALSE(XLogPlatformSpecific::getLogPath(folder, sizeof folder));
  XLogPlatformSpecific::purgeOldLogFiles("prog", "vurov");  // nothing to do, no crash
  EXPECT_TRUE(xlogtest::filesIn(home.path()).empty());
}

TEST(XLogPurge, LogFolderIsCreatedOwnerOnly) {
  xlogtest::TemporaryHome home;
  char folder[300];
  ASSERT_TRUE(XLogPlatformSpecific::getLogPath(folder, sizeof folder));
  // Appending an empty component gives the expected path its closing slash, so a file name can be
  // added directly.
  EXPECT_EQ(std::string(folder), (home.logFolder() / "").string());
  // Climbs from the log folder up to the temporary home, which is left out, so every level in
  // between is checked.
  for (auto path = home.logFolder(); path != home.path(); path = path.parent_path()) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
  }
}

}  // namespace
}  // namespace vurov
