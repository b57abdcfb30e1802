// Listed backup paths as the automatic backups read them: this platform's only, in any
// case; times that parse; the machine name's parts or "Unknown"; ".local" names shortened.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Mac/Daemon/account/QBSSOBackups.h"

namespace agent {
namespace {

TEST(BackupListing, PathsBecomeRecordsOfThisPlatformOnly) {
  struct Case {
    const char* path;
    bool kept;
    const char* name = "";
    const char* model = "";
    std::optional<std::uint64_t> serial = std::nullopt;
  } cases[] = {
      {"/Linux/12/c0ffee/4082/0/20261102T101500Z/quill-desk::Quillmere::QM-7::", true, "quill-desk", "QM-7", 0},
      {"/LINUX/12/c0ffee/4082/3/20261102T101500Z/quill-desk.local::Quillmere::QM-7::", true, "quill-desk", "QM-7", 3},
      {"/linux/12/c0ffee/4083/a/20261102T101500Z/no-parts", true, "Unknown", "Unknown", 10},
      {"/Linux/12/c0ffee/4083/zz/20261102T101500Z/no-parts", true, "Unknown", "Unknown", std::nullopt},
      {"/macOS/14.1/c0ffee/4082/0/20261102T101500Z/mac::Maker::Model::", false},
      {"/Windows/10/c0ffee/4082/0/20261102T101500Z/pc::Maker::Model::", false},
      {"/Linux/12/c0ffee/4082/0/20261302T101500Z/bad-month", false},
      {"/Linux/12/c0ffee/4082/0/20260231T101500Z/no-such-day", false},
      {"/Linux/12/c0ffee/4082/0/yesterday/bad-time", false},
      {"Linux/12/c0ffee/4082/0/20261102T101500Z/no-leading-slash", false},
      {"/Linux/12/c0ffee/4082/0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto record = QBSSOBackups::recordForPath(c.path);
    ASSERT_EQ(record.has_value(), c.kept);
    if (!record) continue;
    const plist::Dictionary* computer = record->getDict("computer");
    const plist::Dictionary* device = record->getDict("Device");
    ASSERT_TRUE(computer && device);
    EXPECT_EQ(computer->getString("name"), c.name);
    EXPECT_EQ(computer->getString("model"), c.model);
    EXPECT_EQ(computer->getString("identifier"), "c0ffee");
    ASSERT_TRUE(computer->getDict("system"));
    EXPECT_EQ(computer->getDict("system")->getString("version"), "12");
    EXPECT_EQ(device->get("serial") ? device->get("serial")->asUInt64() : std::nullopt, c.serial);
    EXPECT_EQ(record->getString("path"), c.path);
    ASSERT_TRUE(record->get("when") && record->get("when")->asDate());
    EXPECT_DOUBLE_EQ(record->get("when")->asDate()->unixTime(), 1793614500.0);  // 2026-11-02 10:15:00 UTC
  }
}

TEST(BackupListing, AListingGivesThisPlatformsRecordsNewestFirst) {
  const std::string listing = R"([
    "/Linux/12/c0ffee/4082/0/20261101T080000Z/a::M::X::",
    "/Windows/10/c0ffee/4082/0/20261105T080000Z/pc::M::X::",
    "/Linux/12/c0ffee/4083/0/20261103T080000Z/b::M::X::",
    42,
    "/Linux/12/c0ffee/4084/0/not-a-time/c::M::X::"
  ])";
  const auto records = QBSSOBackups::recordsOfListing(listing);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].getDict("Device")->getString("model"), "4083");
  EXPECT_EQ(records[1].getDict("Device")->getString("model"), "4082");
  EXPECT_TRUE(QBSSOBackups::recordsOfListing("[]").empty());
  EXPECT_TRUE(QBSSOBackups::recordsOfListing("{\"a\": 1}").empty());
  EXPECT_TRUE(QBSSOBackups::recordsOfListing("not json").empty());
}

}  // namespace
}  // namespace agent
