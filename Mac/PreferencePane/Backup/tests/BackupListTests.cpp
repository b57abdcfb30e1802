// The agent's backup paths turned into one device model's entries, newest first, and the
// date as the pages show it.

#include <gtest/gtest.h>

#include <QLocale>

#include "Mac/PreferencePane/Backup/BackupDateFormat.h"
#include "Mac/PreferencePane/Backup/BackupList.h"

namespace prefpane {
namespace {

// The paths write the model in hex, so this value matches their component "6b01d".
constexpr std::uint32_t kModel = 0x6B01D;

// Writes the paths as a JSON array of strings: a and b give ["a","b"]. The comma goes in once out
// holds more than the opening bracket. Nothing is escaped, so a path here must hold no quote or
// backslash.
std::string json(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (const auto& p : paths) out += (out.size() > 1 ? "," : "") + ("\"" + p + "\"");
  return out + "]";
}

const plist::Dictionary& at(const plist::Array& entries, std::size_t i) { return *entries.at(i).asDict(); }
std::string computer(const plist::Dictionary& entry, const char* key) { return entry.getDict("computer")->getString(key); }
double unixTime(const plist::Dictionary& entry) { return entry.get("when")->asDate()->unixTime(); }

TEST(BackupList, ThreePathsOfThisPlatformGiveThreeEntriesNewestFirstWithTheirNamesAndModels) {
  BackupList::Names names;
  names.unknown = "Unbekannt";
  // The paths come as 3 October, 5 October and 1 September and must be sorted to 5, 3, 1. Their
  // platform is spelled in three cases, and all three must match.
  const auto entries = BackupList::entriesFromPathList(
      json({"/Linux/12.6/C1/6b01d/0/20221003T081530Z/Studio::apple::Notebook Pro (13-inch)::2019",
            "/linux/12.6/C1/6b01d/0/20221005T120000Z/Studio.local::apple::MacPro7,1::?",
            "/LINUX/12.6/C1/6b01d/0/20220901T080000Z/Studio::apple::Server Unit"}),
      kModel, names);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ(unixTime(at(*entries, 0)), 1664971200);  // 2022-10-05 12:00:00 UTC
  // The path says "Studio.local"; the name is expected without the ".local" ending.
  EXPECT_EQ(computer(at(*entries, 0), "name"), "Studio");
  EXPECT_EQ(computer(at(*entries, 0), "model"), "MacPro7,1");
  EXPECT_EQ(unixTime(at(*entries, 1)), 1664784930);  // 2022-10-03 08:15:30 UTC
  EXPECT_EQ(computer(at(*entries, 1), "model"), "Notebook Pro (13-inch)");
  // The last one's name lacks its third "::": neither name nor model is read.
  EXPECT_EQ(computer(at(*entries, 2), "name"), "Unbekannt");
  EXPECT_EQ(computer(at(*entries, 2), "model"), "Unbekannt");
  const plist::Dictionary& newest = at(*entries, 0);
  EXPECT_EQ(computer(newest, "identifier"), "C1");
  // This entry's own path already has "linux" in lower case, so the check does not tell whether
  // the name is lowered or copied.
  EXPECT_EQ(newest.getDict("computer")->getDict("system")->getString("name"), "linux");
  EXPECT_EQ(newest.getDict("computer")->getDict("system")->getString("version"), "12.6");
  // The model stays the hex text of the path, while the serial is read as a number.
  EXPECT_EQ(newest.getDict("Device")->getString("model"), "6b01d");
  EXPECT_EQ(newest.getDict("Device")->getInteger("serial"), 0);
  // The path is kept whole, with the ".local" that the name drops.
  EXPECT_EQ(newest.getString("path"), "/linux/12.6/C1/6b01d/0/20221005T120000Z/Studio.local::apple::MacPro7,1::?");
  // A fresh list has no mark at all; the key comes with selectOnly.
  EXPECT_FALSE(newest.contains("selected"));
}

TEST(BackupList, PathsOfAnotherModelPlatformOrWithoutAReadableTimeOrSerialAreLeftOut) {
  // A usable path: its last component has all three "::", with nothing after the third. Each bad
  // path below is read alone and then listed ahead of this one, so one bad path must not cost the
  // list its good one.
  const std::string good = "/Linux/12/C1/6b01d/0/20221003T081530Z/Quill::Maker::Desk::";
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"another model", "/Linux/12/C1/6b012/0/20221003T081530Z/Quill::Maker::Desk::"},
      {"another platform", "/Windows/12/C1/6b01d/0/20221003T081530Z/Quill::Maker::Desk::"},
      {"the old platform", "/macOS/12.6/C1/6b01d/0/20221003T081530Z/Quill::Maker::Desk::"},
      {"a time in another pattern", "/Linux/12/C1/6b01d/0/2022-10-03T08:15:30Z/Quill::Maker::Desk::"},
      {"a month that does not exist", "/Linux/12/C1/6b01d/0/20221303T081530Z/Quill::Maker::Desk::"},
      {"a serial that is no number", "/Linux/12/C1/6b01d/zz/20221003T081530Z/Quill::Maker::Desk::"},
      {"no serial", "/Linux/12/C1/6b01d//20221003T081530Z/Quill::Maker::Desk::"},
      {"too few components", "/Linux/12/C1/6b01d/0"},
      {"no leading slash", "Linux/12/C1/6b01d/0/20221003T081530Z/Quill::Maker::Desk::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(BackupList::entryFromPath(c.path, kModel, {}));
    const auto entries = BackupList::entriesFromPathList(json({c.path, good}), kModel, {});
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(at(*entries, 0).getString("path"), good);
  }
}

TEST(BackupList, AnEmptyOrUnreadableListKeepsWhatTheCallerHasAndAListWithoutUsablePathsEmptiesIt) {
  // No text, an empty array, JSON cut off in a string and an object instead of an array all give
  // no result, which differs from a result holding an empty list.
  EXPECT_FALSE(BackupList::entriesFromPathList("", kModel, {}));
  EXPECT_FALSE(BackupList::entriesFromPathList("[]", kModel, {}));
  EXPECT_FALSE(BackupList::entriesFromPathList("[\"/Linux/1", kModel, {}));
  EXPECT_FALSE(BackupList::entriesFromPathList("{\"a\":1}", kModel, {}));
  // This list parses, but its one path is of another platform, so there is a result and it is
  // empty.
  const auto none = BackupList::entriesFromPathList(json({"/Windows/1/C/6b01d/0/20221003T081530Z/a::b::c::"}), kModel, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(BackupList, SelectingMarksOneEntryOnly) {
  // Sorting turns the two round: the path of 4 October, named "d", becomes entry 0 and that of 3
  // October, named "a", entry 1.
  auto entries = *BackupList::entriesFromPathList(json({"/Linux/1/C/6b01d/0/20221003T081530Z/a::b::c::",
                                                        "/Linux/1/C/6b01d/0/20221004T081530Z/d::e::f::"}),
                                                  kModel, {});
  EXPECT_EQ(BackupList::selectedEntry(entries), nullptr);
  BackupList::selectOnly(entries, 1);
  ASSERT_NE(BackupList::selectedEntry(entries), nullptr);
  EXPECT_EQ(BackupList::selectedEntry(entries)->getDict("computer")->getString("name"), "a");
  // The default of true makes a missing key fail here: the entry not chosen must carry an explicit
  // false.
  EXPECT_FALSE(at(entries, 0).getBool("selected", true));
  BackupList::selectOnly(entries, 0);
  EXPECT_EQ(BackupList::selectedEntry(entries)->getDict("computer")->getString("name"), "d");
  EXPECT_FALSE(at(entries, 1).getBool("selected", true));
}

// The zone is fixed to UTC and tzset makes the C library read it again; otherwise the expected
// hour would depend on the machine's zone.
TEST(BackupDateFormat, ADateReadsMonthDayYearAtTimeInTheLocalZone) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const plist::Date when = plist::Date::fromUnixTime(1614956820);  // 2021-03-05 15:07 UTC
  EXPECT_EQ(BackupDateFormat::text(when, "at", QLocale(QLocale::English, QLocale::UnitedStates)),
            "March 5, 2021 at 3:07 PM");
  // A word with a quote stays a word; none leaves it out.
  EXPECT_EQ(BackupDateFormat::text(when, "o'clock", QLocale(QLocale::English, QLocale::UnitedStates)),
            "March 5, 2021 o'clock 3:07 PM");
  // An empty word must leave a single space between the year and the time, not two.
  EXPECT_EQ(BackupDateFormat::text(when, "", QLocale(QLocale::English, QLocale::UnitedStates)), "March 5, 2021 3:07 PM");
}

}  // namespace
}  // namespace prefpane
