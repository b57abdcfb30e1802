// Dotted versions compared field by field, and the history's entries as written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/OtherAdditions/CompareVersion.h"
#include "Mac/Daemon/updates/PackageHistory.h"
#include "Mac/Daemon/updates/tests/ScopedEnvironment.h"

namespace {

using Corvane::KDeviceMgr::KUpdater::Records::PackageHistory;
namespace Version = Corvane::Utils::String::CompareVersion;

// Fields compare as numbers, so "1.10" is above "1.9", and a missing or empty field counts as 0,
// so "2.0" equals "2". Text after a field's digits is ignored: "1.5b" equals "1.5", and "10.26-49"
// equals "10.26-50". A leading minus does not make a field negative, as "-1" ranks above "5".
TEST(CompareVersion, OrdersFieldsByValue) {
  struct Case {
    const char *a, *b;
    int order;
  };
  const Case cases[] = {
      {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"2.0", "2", 0},   {"2.0.1", "2", 1}, {"1.02", "1.2", 0},
      {"1.a", "1.0", 0},  {"1.5b", "1.5", 0},  {"1..3", "1.0.3", 0}, {"-1", "5", 1},  {"", "0", 0},
      {"10.26-49", "10.26-50", 0}, {"3", "12", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Version::CompareVersion(c.a, c.b), c.order) << c.a << " vs " << c.b;
  // Empty fields are kept: an empty string gives one empty field, and a trailing dot gives an
  // empty last one.
  EXPECT_EQ(Version::SplitVersion("", '.'), std::vector<std::string>{""});
  EXPECT_EQ(Version::SplitVersion("1..3.", '.'), (std::vector<std::string>{"1", "", "3", ""}));
}

TEST(PackageHistory, NamesActionsResultsAndRequestKinds) {
  // A code without a name, such as 5, is written as its number in brackets alone.
  const std::pair<std::uint16_t, const char*> actions[] = {
      {0, "Nothing (0)"}, {1, "DownloadUpdate (1)"}, {2, "InstallUpdate (2)"}, {3, "DownloadInstallUpdate (3)"},
      {5, "(5)"}};
  for (const auto& [action, text] : actions) EXPECT_EQ(PackageHistory::ConvertActionToString(action), text);
  // The names for 14 and 15 have no space before the bracket, unlike the others; the log text
  // expected in the next test relies on that spelling.
  const std::pair<std::uint16_t, const char*> results[] = {
      {0, "NoUpdateAvailable (0)"},    {3, "InstallSuccess (3)"},   {7, "NoInternetConnection (7)"},
      {8, "(8)"},                      {13, "(13)"},                {14, "InstallRequiresElevation(14)"},
      {15, "PayloadClearsPendingStatus(15)"}, {16, "(16)"}, {65535, "(65535)"}};
  for (const auto& [result, text] : results) EXPECT_EQ(PackageHistory::ConvertUpdaterResultToString(result), text);
  EXPECT_EQ(PackageHistory::ConvertAutomaticToString(true), "AutomaticRequest");
  EXPECT_EQ(PackageHistory::ConvertAutomaticToString(false), "ManualRequest");
}

TEST(PackageHistory, AppendsOneTwoLineEntryPerResultButNoUpdate) {
  corv::testing::ScopedEnvironment environment;
  // Fixes the time zone so that the clock value below gives the same stamp on every machine; the
  // tzset that follows makes the C library take it up.
  environment.set("TZ", "UTC");
  ::tzset();
  corv::testing::TempDir home;
  const auto updates = home / "Updates";
  {
    PackageHistory history(updates, [] { return std::time_t(1797405096); });  // Wed Dec 16 07:11:36 2026 UTC
    // Result 0 reports success but writes nothing, so the four calls of this test leave three
    // entries.
    EXPECT_TRUE(history.AppendHistory(1, "corvmgr", "10.26-49", "corvmgr", "10.26-49", true, 1, 0, true));
    EXPECT_TRUE(history.AppendHistory(1, "corvmgr", "10.26-49", "4082_fw_bt_2", "RQM 41.01", true, 1, 1, false));
    // The last argument adds the closing "completed", which the entry before, passed false, lacks.
    EXPECT_TRUE(history.AppendHistory(2, "corvmgr", "10.26-49", "corvmgr", "10.26-49", false, 2, 14, true));
  }
  {
    // A second object on the same folder must append to the log, not start it afresh. Action 4 and
    // result 9 have no names and appear as "(4)" and "(9)".
    PackageHistory again(updates, [] { return std::time_t(1797405096); });
    EXPECT_TRUE(again.AppendHistory(3, "corvmgr", "10.26-49", "firstrun", "10.26-49", false, 4, 9, true));
  }
  std::ifstream in(updates / "PackageHistory.log", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text,
            "Wed Dec 16 07:11:36 2026\n"
            " \tcorvmgr \t10.26-49 \t4082_fw_bt_2 \tRQM 41.01 \tAutomaticRequest \tDownloadUpdate (1) \tDownloadSuccess (1) \n"
            "Wed Dec 16 07:11:36 2026\n"
            " \tcorvmgr \t10.26-49 \tcorvmgr \t10.26-49 \tManualRequest \tInstallUpdate (2) \t"
            "InstallRequiresElevation(14) \tcompleted\n"
            "Wed Dec 16 07:11:36 2026\n"
            " \tcorvmgr \t10.26-49 \tfirstrun \t10.26-49 \tManualRequest \t(4) \t(9) \tcompleted\n");
  // The log must be readable and writable by its owner alone; the mask drops the file type bits
  // from the mode.
  struct stat status {};
  ASSERT_EQ(::stat((updates / "PackageHistory.log").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Undone before the second tzset, so that later tests in this process do not run on UTC.
  environment.set("TZ", std::nullopt);
  ::tzset();

  // A regular file stands where the updates folder should be, so no log can be created beneath it
  // and the append must return false.
  std::ofstream(home / "file") << "x";
  PackageHistory blocked(home / "file");
  EXPECT_FALSE(blocked.AppendHistory(1, "a", "b", "c", "d", true, 1, 1, true));
}

}  // namespace
