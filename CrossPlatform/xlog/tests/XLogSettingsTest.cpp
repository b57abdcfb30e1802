// Settings: the shared settings file (also as Python's plistlib writes it), the program's
// user defaults and their precedence, tag selections, and object formats.
// The library's state is put back before each test (see XLogTestSupport.h).

#include <errno.h>
#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CrossPlatform/xlog/src/ProgramDefaults.h"
#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "CrossPlatform/xlog/tests/XLogTestSupport.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/plist/File.h"

namespace vurov {
namespace {

std::filesystem::path settingsFile(const xlogtest::TemporaryHome& home) {
  return home.path() / ".config/corvane/com.corvane.xlog.plist";
}

// The program's user defaults, in the temporary home, named as the log's.
class ProgramDefaults {
 public:
  // Hands the defaults to the log while they may still be empty; keys set later through this
  // object are found too.
  explicit ProgramDefaults(const xlogtest::TemporaryHome& home)
      : userDefaults_("com.corvane.xlogtest", home.path() / ".config/corvane") {
    xlog_program::readLogKeysFrom(userDefaults_);
  }
  defaults::UserDefaults& operator*() { return userDefaults_; }
  defaults::UserDefaults* operator->() { return &userDefaults_; }
  // Lets a table of cases reuse one object: a key left from an earlier case would win over the
  // settings file of the next.
  void clear() {
    for (const std::string& key : userDefaults_.dictionary().keys()) userDefaults_.remove(key);
  }

 private:
  defaults::UserDefaults userDefaults_;
};

// Replaces the whole settings file, so no key of an earlier call survives.
void writeSettings(const xlogtest::TemporaryHome& home, plist::Dictionary settings) {
  auto written = plist::writePropertyListFile(settingsFile(home), plist::Value(std::move(settings)));
  ASSERT_TRUE(written.ok()) << written.error();
}

// Has Debian's Python write the settings file with plistlib, in the given format.
void writeSettingsWithPython(const xlogtest::TemporaryHome& home, const char* format) {
  // The settings path arrives as the script's argument, and the format is spliced in as the name
  // of a plistlib constant, for example plistlib.FMT_XML.
  const std::string script =
      "import os, plistlib, sys\n"
      "path = sys.argv[1]\n"
      "os.makedirs(os.path.dirname(path), exist_ok=True)\n"
      "settings = {'com.corvane.vurov.logging': True, 'com.corvane.vurov.loggingOutput': 1,\n"
      "            'com.corvane.vurov.loggingLevel': 3, 'com.corvane.vurov.logTagLevel': 4,\n"
      "            'com.corvane.vurov.logTags': '+Device -Noisy'}\n"
      "with open(path, 'wb') as f:\n"
      "    plistlib.dump(settings, f, fmt=plistlib." +
      std::string(format) + ")\n";
  const std::string scriptPath = (home.path() / "write_settings.py").string();
  // The temporary stream closes at the end of the statement, so Python finds the complete script.
  std::ofstream(scriptPath) << script;
  const std::string command = "/usr/bin/python3 " + scriptPath + " " + settingsFile(home).string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A program that never calls EnableLogging: its trace sites test GetLoggingEnabled first,
// so the settings file must switch logging on there.
TEST(XLogSettings, SettingsFileSwitchesLoggingOnInAProgramThatNeverEnablesIt) {
  xlogtest::TemporaryHome home;
  writeSettings(home, {{"com.corvane.vurov.logging", true}, {"com.corvane.vurov.loggingOutput", 4}});
  // As at process start.
  gStartSettingsRead = false;
  gInitialized = false;
  gEnableTracing = 0;
  gTracingOutput = kDefaultOutput;
  // The question itself reads the settings file; no message has been traced up to here.
  ASSERT_TRUE(GetLoggingEnabled());
  // The braces turn the enumerator into an unsigned value, so both sides of the comparison have
  // the same type.
  EXPECT_EQ(gTracingOutput, unsigned{XLOG_OUTPUT_FILE});
  EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_ERROR, "f", "written because the settings say so"));
  XLogShutdown();
  const auto files = xlogtest::filesIn(home.logFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(xlogtest::readFile(files[0]).find("written because the settings say so"), std::string::npos);
}

TEST(XLogSettings, SettingsFileWrittenByPythonSwitchesLoggingOn) {
  if (::access("/usr/bin/python3", X_OK) != 0) {
    GTEST_SKIP() << "Debian's python3 is not installed";
  }
  for (const char* format : {"FMT_XML", "FMT_BINARY"}) {
    SCOPED_TRACE(format);
    // Each format gets a fresh home, so the second pass can't succeed by reading the file of the
    // first.
    xlogtest::TemporaryHome home;
    writeSettingsWithPython(home, format);
    // As at process start: nothing read yet, logging off.
    gInitialized = false;
    gEnableTracing = 0;
    gTracingOutput = kDefaultOutput;
    gTracingLevel = kDefaultTracingLevel;
    gLogTagLevel = kDefaultLogTagLevel;

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(xTrace2a("Device", XLOG_LEVEL_DEBUG, "void vurov::Device::open()", "first line"));
    // This tag isn't named in the selection. Its level 4 passes because logTagLevel is 4, although
    // loggingLevel is 3.
    EXPECT_TRUE(xTrace2a("Other", XLOG_LEVEL_VERBOSE, "f", "other verbose"));
    // A message held back by its tag still returns true, so the result doesn't tell whether
    // anything was printed.
    EXPECT_TRUE(xTrace2a("Noisy", XLOG_LEVEL_VERBOSE, "f", "noisy verbose"));
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(GetLoggingEnabled());
    EXPECT_EQ(gTracingOutput, unsigned{XLOG_OUTPUT_STDOUT});
    EXPECT_EQ(gTracingLevel, 3u);
    EXPECT_EQ(gLogTagLevel, 4u);
    EXPECT_NE(out.find("DEBUG - Device::open first line\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VERBOSE - f other verbose\n"), std::string::npos) << out;
    // The lower case matters: the information block prints the tag as "Noisy", and only the
    // message itself contains "noisy".
    EXPECT_EQ(out.find("noisy"), std::string::npos) << out;
    EXPECT_NE(out.find("tags= +Device -Noisy"), std::string::npos) << out;
    // The tag selection is global and would otherwise carry over into the next format.
    disableTagFiltering();
  }
}

// The order is user defaults, then the first name in the file, then the second name in the file,
// then the caller's fallback. Presence decides, not the value: a first name set to false hides a
// second name set to true.
TEST(XLogSettings, UserDefaultsWinAndSecondNamesCountOnlyInTheSettingsFile) {
  xlogtest::TemporaryHome home;
  ProgramDefaults userDefaults(home);
  struct Case {
    const char* name;
    plist::Dictionary user;
    plist::Dictionary file;
    // An empty optional means that the case doesn't check that setting. The number in each call is
    // the fallback, which must come back when no usable value is found.
    std::optional<bool> enabled = std::nullopt;     // IsLogEnabled(false)
    std::optional<unsigned> output = std::nullopt;  // GetTracingOutput(6)
    std::optional<unsigned> level = std::nullopt;   // GetTracingLevel(1)
  } cases[] = {
      {"user defaults before the file", {{"com.corvane.vurov.logging", false}}, {{"com.corvane.vurov.logging", true}}, false},
      {"file only", {}, {{"com.corvane.vurov.logging", true}}, true},
      {"second name ignored when the first is in the file",
       {},
       {{"com.corvane.vurov.logging", false}, {"com.corvane.vurov.enableLogging", true}},
       false},
      {"second name alone", {}, {{"com.corvane.vurov.enableLogging", true}}, true},
      {"second name never read from user defaults", {{"com.corvane.vurov.enableLogging", true}}, {}, false},
      {"string read as a boolean", {}, {{"com.corvane.vurov.logging", "YES"}}, true},
      {"output from user defaults",
       {{"com.corvane.vurov.loggingOutput", 1}},
       {{"com.corvane.vurov.loggingOutput", 8}},
       std::nullopt,
       1u},
      {"output under its second name", {}, {{"com.corvane.vurov.tracingOutput", 8}}, std::nullopt, 8u},
      {"output: first name before second",
       {},
       {{"com.corvane.vurov.loggingOutput", 2}, {"com.corvane.vurov.tracingOutput", 8}},
       std::nullopt,
       2u},
      {"nothing set keeps the defaults", {}, {}, false, 6u, 1u},
      {"level as a string", {}, {{"com.corvane.vurov.loggingLevel", "3"}}, std::nullopt, std::nullopt, 3u},
      {"a dictionary is no level", {}, {{"com.corvane.vurov.loggingLevel", plist::Dictionary{}}}, std::nullopt,
       std::nullopt, 1u},
      {"another module's keys", {}, {{"com.corvane.gesture.logging", true}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the user defaults and rewriting the file makes every case independent of the ones
    // before it.
    userDefaults.clear();
    for (const auto& entry : c.user) {
      ASSERT_TRUE(userDefaults->set(entry.key, entry.value));
    }
    writeSettings(home, c.file);
    if (c.enabled) {
      EXPECT_EQ(IsLogEnabled(false), *c.enabled);
    }
    if (c.output) {
      EXPECT_EQ(GetTracingOutput(6), *c.output);
    }
    if (c.level) {
      EXPECT_EQ(GetTracingLevel(1), *c.level);
    }
  }
}

// The log keys are those of the defaults the program named, not of its own name's domain.
TEST(XLogSettings, UserDefaultsAreThoseTheProgramNamed) {
  xlogtest::TemporaryHome home;
  // A decoy under the running program's own name says false, so reading the wrong file would show
  // in the checks below.
  const auto ownNames = home.path() / ".config/corvane" / (std::string(program_invocation_short_name) + ".plist");
  auto written = plist::writePropertyListFile(ownNames, plist::Value(plist::Dictionary{{"com.corvane.vurov.logging", false}}));
  ASSERT_TRUE(written.ok()) << written.error();
  ProgramDefaults named(home);
  ASSERT_TRUE(named->set("com.corvane.vurov.logging", true));
  EXPECT_EQ(xlog_program::logKeysFile(), named->filePath());
  // The fallback is the opposite of the stored value here and in the last check, so neither answer
  // can come from the fallback.
  EXPECT_TRUE(IsLogEnabled(false));
  ASSERT_TRUE(named->set("com.corvane.vurov.logging", false));
  EXPECT_FALSE(IsLogEnabled(true));
}

TEST(XLogSettings, OnlyUserDefaultsValuesAreAnnouncedInTheSystemLog) {
  xlogtest::TemporaryHome home;
  ProgramDefaults userDefaults(home);
  ASSERT_TRUE(userDefaults->set("com.corvane.vurov.logging", true));
  writeSettings(home, {{"com.corvane.vurov.loggingLevel", 3}});
  ::openlog("xlogtest", LOG_PERROR, LOG_USER);
  ::testing::internal::CaptureStderr();
  // LOG_PERROR copies system log messages to standard error, where the capture picks them up.
  EXPECT_TRUE(IsLogEnabled(false));
  EXPECT_EQ(GetTracingLevel(1), 3u);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::closelog();
  EXPECT_NE(err.find("xLog: reading com.corvane.vurov.logging, value = true"), std::string::npos) << err;
  // The level was read correctly from the settings file, yet it must leave no line.
  EXPECT_EQ(err.find("loggingLevel"), std::string::npos) << err;
}

TEST(XLogSettings, UnreadableSettingsFileCountsAsEmpty) {
  xlogtest::TemporaryHome home;
  std::filesystem::create_directories(settingsFile(home).parent_path());
  // The text breaks off inside a key, so it can't be parsed as a property list.
  std::ofstream(settingsFile(home)) << "<?xml version=\"1.0\"?><plist><dict><key>com.corvane.vurov.logging";
  EXPECT_FALSE(IsLogEnabled(false));
  EXPECT_EQ(GetLogTagLevel(3), 3u);
  // The arguments start with recognisable values to show that a failed read leaves both untouched.
  std::string tags = "unchanged";
  unsigned tagLevel = 3;
  EXPECT_FALSE(XLogPlatformSpecific::initTags(tags, tagLevel));
  EXPECT_EQ(tags, "unchanged");
  EXPECT_EQ(tagLevel, 3u);
}

TEST(XLogSettings, SettingsFileReachedThroughALinkOrOfAnotherUserIsIgnored) {
  xlogtest::TemporaryHome home;
  // The target is a valid file that would switch logging on, so a false answer can only mean that
  // the link was refused.
  const auto elsewhere = home.path() / "elsewhere.plist";
  auto written = plist::writePropertyListFile(elsewhere, plist::Value(plist::Dictionary{{"com.corvane.vurov.logging", true}}));
  ASSERT_TRUE(written.ok()) << written.error();
  std::filesystem::create_directories(settingsFile(home).parent_path());
  std::filesystem::create_symlink(elsewhere, settingsFile(home));
  EXPECT_FALSE(IsLogEnabled(false));

  // The skip stands here and not at the top, so the link check above runs for ordinary users too.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // The link has to go first; the copy must become a regular file in its place so that only the
  // owner is left to object to.
  std::filesystem::remove(settingsFile(home));
  std::filesystem::copy_file(elsewhere, settingsFile(home));
  ASSERT_EQ(::chown(settingsFile(home).c_str(), 65534, 65534), 0);
  EXPECT_FALSE(IsLogEnabled(false));
}

// Entries act from left to right. In "+A -B -*" the last one empties both lists, while in "-* +A"
// the tag A is enabled again afterwards. In "+A  -A +" the later entry moves A to the disabled
// list, and the double space and the lone plus add nothing.
TEST(XLogSettings, TagSelectionIsAppliedInOrder) {
  xlogtest::TemporaryHome home;
  struct Case {
    const char* tagSpec;
    bool allDisabled;
    std::vector<std::string> enabled;
    std::vector<std::string> disabled;
  } cases[] = {
      {"+A -B -*", true, {}, {}},
      {"+A -B", false, {"A"}, {"B"}},
      {"-* +A", true, {"A"}, {}},
      {"+A  -A +", false, {}, {"A"}},
      {"+B +A", false, {"A", "B"}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.tagSpec);
    writeSettings(home, {{"com.corvane.vurov.logTags", c.tagSpec}, {"com.corvane.vurov.logTagLevel", 4}});
    // Removes the selection of the previous case, so the lists hold only what this specification
    // puts there.
    disableTagFiltering();
    gTracingOutput = XLOG_OUTPUT_STDOUT;
    ::testing::internal::CaptureStdout();
    xLogInit();
    ::testing::internal::GetCapturedStdout();
    // The tag lists are shared and are read under their mutex.
    std::lock_guard lock(pgTagsMutex());
    EXPECT_EQ(gTagsAllDisabled, c.allDisabled);
    // The lists are compared in sorted order: "+B +A" yields A before B.
    EXPECT_EQ(std::vector<std::string>(pgTagsEnabled->begin(), pgTagsEnabled->end()), c.enabled);
    EXPECT_EQ(std::vector<std::string>(pgTagsDisabled->begin(), pgTagsDisabled->end()), c.disabled);
    EXPECT_EQ(gLogTagLevel, 4u);
  }
}

TEST(XLogObjectFormats, PrintValuesAndEveryCConversion) {
  gInitialized = true;
  gEnableTracing = 1;
  gTracingOutput = XLOG_OUTPUT_STDOUT;
  const plist::Value name("receiver");
  const plist::Value count(3);
  ::testing::internal::CaptureStdout();
  // Every conversion has to consume exactly its own argument; one wrong size would shift all those
  // after it. The null is cast so that %@ receives a pointer of the type it reads, and it prints
  // as "(null)".
  EXPECT_TRUE(xTrace2a("Device", 0, "f", XLogObjectFormat{"%@ has %@ of %d, %s, %@, %5.2f, %lld, %zu, %x, %c, %%, %-4s|"},
                       &name, &count, 7, "text", static_cast<const plist::Value*>(nullptr), 2.5, -9000000000LL,
                       size_t{12}, 255u, 'z', "ab"));
  // The two spaces before 2.50 are the separator and the padding to width 5; "ab" is filled to
  // four columns on the right.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR - f " + name.describe() + " has " + count.describe() +
                " of 7, text, (null),  2.50, -9000000000, 12, ff, z, %, ab  |\n");
}

TEST(XLogObjectFormats, LongObjectTextIsTruncatedLikeAnyOther) {
  const plist::Value text(std::string(3000, 'q'));
  char buffer[1024];
  // The function under test takes a va_list, which only a variadic function can build, hence this
  // small wrapper.
  auto format = [&](const char* f, ...) {
    va_list args;
    va_start(args, f);
    int length = vsnprintf_logerr(true, buffer, sizeof buffer, f, args);
    va_end(args);
    return length;
  };
  // The result is the length stored, 1024 less the terminating zero, and not the 3000 characters
  // that the full text would need.
  EXPECT_EQ(format("%@", &text), 1023);
  // The mark is 13 characters long and ends the buffer: 1010 + 13 = 1023.
  EXPECT_EQ(std::string(buffer + 1010), " (truncated) ");
}

}  // namespace
}  // namespace vurov
