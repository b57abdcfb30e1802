/*
 * Checks the diagnostic helpers: logging by named level, the scope timer, and the parsing and
 * formatting of system versions. Log calls go through the shared QBLogImpl to a writer, and the
 * timer goes to a trace sink; the tests replace both with functions that collect lines, and put in
 * a harmless replacement before those collections go away. Level settings live in the shared
 * logger rather than in the fixture, so tests use level names of their own. Version tests are
 * mostly pure conversions, with one reading an os-release file under a temporary root.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Mac/Common/OtherAdditions/ScopeTimer.h"
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

class LevelLog : public ::testing::Test {
 protected:
  void SetUp() override {
    QBLogImpl::sharedInstance().setWriter([this](std::string_view line) { lines_.emplace_back(line); });
  }
  // The logger outlives the fixture, and the writer set above holds a pointer to it, so it must be
  // replaced before the fixture is destroyed.
  void TearDown() override { QBLogImpl::sharedInstance().setWriter([](std::string_view) {}); }
  std::vector<std::string> lines_;
};

TEST_F(LevelLog, NeverEnabledLevelWritesNothingAndIsRecordedOff) {
  QBLogLevel_("LevelNeverSet", "hidden %d", 1);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(QBLogImpl::sharedInstance().isLevelEnabled("LevelNeverSet"));
  EXPECT_FALSE(QBIsLevelEnabled("LevelNeverSet"));
}

TEST_F(LevelLog, NullLevelAlwaysWritesWithoutPrefix) {
  // A null level means unconditional output: it needs no enabling and has no prefix.
  QBLogLevel_(nullptr, "x=%d", 7);
  EXPECT_EQ(lines_, std::vector<std::string>{"x=7"});
  EXPECT_TRUE(QBIsLevelEnabled(nullptr));
}

TEST_F(LevelLog, PrefixOfAnEnabledLevel) {
  QBSetLevelPrefix("YMTheatre", "YMTheatre:");
  QBEnableLevel("YMTheatre");
  QBLogLevel_("YMTheatre", "x");
  QBDisableLevel("YMTheatre");
  QBLogLevel_("YMTheatre", "y");
  // A2 has no prefix set, so its line is the bare text. The line y is missing from the result
  // because its level was disabled by then.
  QBEnableLevels({"A1", "A2"});
  QBLogLevel_("A2", "z");
  EXPECT_EQ(lines_, (std::vector<std::string>{"YMTheatre:x", "z"}));
  EXPECT_EQ(QBLogImpl::sharedInstance().prefixForLevel("A1"), "");
}

TEST_F(LevelLog, PlainAndErrorLines) {
  QBLog_("plain %s", "text");
  QBLogErr_("broken %d", 3);
  EXPECT_EQ(lines_, (std::vector<std::string>{"plain text", "*** ERROR ***:broken 3"}));
  // Long enough to show that a formatted line is not cut to a small fixed buffer.
  std::string longText(1000, 'a');
  QBLog_("%s", longText.c_str());
  EXPECT_EQ(lines_.back(), longText);
}

TEST(ScopeTimerTest, LogsWholeMillisecondsTruncated) {
  std::vector<std::string> lines;
  // The sink refers to a local vector, so it is removed again before the test ends.
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view message) {
    lines.push_back(std::string(tag) + "/" + std::to_string(level) + "/" + std::string(message));
  });
  // A clock in nanoseconds that the test moves by hand; the timer's function reads this variable
  // afresh at each call.
  std::uint64_t now = 5'000'000'000;
  {
    // The line is written when the timer leaves this block, so the clock must be moved inside it.
    // 1.9 ms is reported as 1.
    ScopeTimer timer("write", [&] { return now; });
    now += 1'900'000;  // 1.9 ms
  }
  corv::setTraceSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"ScopeTimer/3/------- ScopeTimer(write) took 1 [ms]"});
}

TEST(SystemVersion, PackedLegacyAndHigherForms) {
  struct Case {
    OperatingSystemVersion version;
    std::uint32_t packed;
    const char* legacy;
    const char* higher;
  };
  // The packed form writes the decimal digits as hexadecimal, one byte per part, so 11.7.10 is
  // 0x110700 with the patch left out. The legacy text matches major * 10 + minor: 10.13 gives 100
  // + 13 = 113. The last form shows the patch unless it is zero and pads the major part to two
  // places, hence the space in " 9.1.2".
  const Case cases[] = {
      {{10, 13, 0}, 0x101300, "113", "10.13"},
      {{11, 7, 10}, 0x110700, "117", "11.7.10"},
      {{14, 2, 0}, 0x140200, "142", "14.2"},
      {{13, 0, 0}, 0x130000, "130", "13.0"},
      {{9, 1, 2}, 0x090100, "91", " 9.1.2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemVersionUtil::packVersion(c.version), c.packed);
    EXPECT_EQ(SystemVersionUtil::legacyVersionString(c.version), c.legacy);
    EXPECT_EQ(SystemVersionUtil::versionStringHigher(c.version), c.higher);
  }
}

TEST(SystemVersion, DecodeBuildNumber) {
  // The leading number sits from bit 48 up, the letter counted from A = 0 at bit 32, and the
  // trailing number at the bottom: 20B29 is 20, 1 and 29. Plain comparison of the results
  // therefore orders by number, then letter, then build.
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber("20B29"), (20ull << 48) + (1ull << 32) + 29);
  // A counts as 0 and adds nothing; the lower-case suffix is ignored.
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber("20A5364e"), (20ull << 48) + 5364);
  // Of two capital letters the last one counts, so AB is 1, like B alone.
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber("21AB7"), (21ull << 48) + (1ull << 32) + 7);
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber("B7"), (1ull << 32) + 7);
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber(""), 0u);
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber(nullptr), 0u);
}

TEST(SystemVersion, ParseDottedVersion) {
  // Starting from 9 shows that parts missing from the text are set to 0 and not left as they were.
  std::int64_t major = 9, minor = 9, patch = 9;
  EXPECT_TRUE(VersionUtil::parseMajorVersionMinorVersionPatchVersion("12.6", &major, &minor, &patch));
  EXPECT_EQ(std::tuple(major, minor, patch), std::tuple(12, 6, 0));
  // Text without digits still reports success, with zero for the parts, so the return value does
  // not prove that numbers were present.
  EXPECT_TRUE(VersionUtil::parseMajorVersionMinorVersionPatchVersion("x.y", &major, &minor, &patch));
  EXPECT_EQ(std::tuple(major, minor, patch), std::tuple(0, 0, 0));
  // A null output pointer skips that part, and a fourth component is ignored.
  EXPECT_TRUE(VersionUtil::parseMajorVersionMinorVersionPatchVersion("1.2.3.4", &major, nullptr, &patch));
  EXPECT_EQ(std::tuple(major, patch), std::tuple(1, 3));
}

TEST(SystemVersion, ReadsOsReleaseUnderRoot) {
  corv::testing::TempDir root;
  std::filesystem::create_directories(root / "etc");
  // The value is quoted in the file and must come back without the quotes.
  std::ofstream(root / "etc/os-release") << "NAME=\"Debian\"\nVERSION_ID=\"12.4\"\n";
  SystemVersionUtil util(root.path());
  EXPECT_EQ(util.OSVersionString(), "12.4");
  EXPECT_EQ(util.packedOSVersion(), 0x120400u);
  EXPECT_EQ(util.getOSVersionStringLEGACY(), "124");
  EXPECT_TRUE(util.isOperatingSystemAtLeastVersionBuild({12, 0, 0}, 0));
  // 12.4 is below 12.5, and even the largest build argument does not change that answer.
  EXPECT_FALSE(util.isOperatingSystemAtLeastVersionBuild({12, 5, 0}, ~0ull));
  // Without an os-release file the version is an empty string and packs to 0, with no exception.
  SystemVersionUtil empty(root / "nothing");
  EXPECT_EQ(empty.OSVersionString(), "");
  EXPECT_EQ(empty.packedOSVersion(), 0u);
}

}  // namespace
