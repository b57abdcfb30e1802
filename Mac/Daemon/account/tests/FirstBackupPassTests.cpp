// The first-backup pass over several devices, counted to its end, and the backup records a
// failed or empty listing leaves as they were.

#include <gtest/gtest.h>

#include "Mac/Daemon/account/tests/AccountFrontRig.h"

namespace agent::testing {
namespace {

std::vector<std::string> productsStored(const ScriptedCloudData& data) {
  std::vector<std::string> products;
  for (const auto& name : data.stored) products.push_back(corv::ssoUtil::ssoBackup::getElementFromPath(name, 3));
  return products;
}

TEST(FirstBackupPass, ThreeDevicesAreCountedToTheEndWhateverTheirStoresAnswer) {
  struct Case {
    const char* what;
    std::set<std::string> refused;
  };
  const std::vector<Case> cases{{"every store taken", {}}, {"a store refused", {"b35b"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AccountFrontRig rig;
    rig.devices = {{"Quill Mouse", 0x4082, 1}, {"Quill Keys", 0xb35b, 2}, {"Quill Pad", 0x5c1, 3}};
    // The mouse has a backup from this computer; the keyboard has one from another only.
    rig.data.listing = "[\"" + AccountFrontRig::listedBackup("4082") + "\",\"" +
                       AccountFrontRig::listedBackup("b35b", "0therc0mputer") + "\"]";
    rig.data.refusedProducts = c.refused;
    const plist::Dictionary info = rig.getInfo();
    ASSERT_TRUE(info.getBool("succeeded")) << info.getString("error");

    EXPECT_EQ(rig.data.patterns.size(), 1u);
    EXPECT_EQ(productsStored(rig.data), (std::vector<std::string>{"b35b", "5c1"}));
    EXPECT_EQ(rig.backups->devicesPresent(), 3u);
    EXPECT_EQ(rig.backups->devicesProcessed(), 3u);
    EXPECT_FALSE(rig.backups->performingFirstTimeBackup());
    // Ended, so the next user information runs a pass of its own.
    rig.getInfo();
    EXPECT_EQ(rig.data.patterns.size(), 2u);
  }
}

TEST(FirstBackupPass, APassAskedForWhileOneRunsIsLeftToTheRunningOne) {
  AccountFrontRig rig;
  rig.devices = {{"Quill Mouse", 0x4082, 1}, {"Quill Keys", 0xb35b, 2}, {"Quill Pad", 0x5c1, 3}};
  rig.getInfo();  // caches a verified account; its pass stores all three
  ASSERT_EQ(rig.data.stored.size(), 3u);
  ASSERT_FALSE(rig.backups->performingFirstTimeBackup());

  rig.backups->backupDevicesAsNeeded();
  EXPECT_TRUE(rig.backups->performingFirstTimeBackup());
  rig.backups->backupDevicesAsNeeded();  // its listing has not answered yet
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.data.patterns.size(), 2u);
  EXPECT_EQ(rig.data.stored.size(), 6u);
  EXPECT_EQ(rig.backups->devicesProcessed(), 3u);
  EXPECT_FALSE(rig.backups->performingFirstTimeBackup());
}

TEST(FirstBackupPass, NoDevicesOrAnUnverifiedAccountEndThePassAtOnce) {
  struct Case {
    const char* what;
    bool verified;
    std::vector<QBSSOBackend::Device> devices;
    std::size_t listings;
  };
  const std::vector<Case> cases{
      {"no device connected", true, {}, 1},
      {"an unverified account", false, {{"Quill Mouse", 0x4082, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AccountFrontRig rig;
    rig.identity.verified = c.verified;
    rig.devices = c.devices;
    rig.getInfo();
    EXPECT_EQ(rig.data.patterns.size(), c.listings);
    EXPECT_TRUE(rig.data.stored.empty());
    EXPECT_FALSE(rig.backups->performingFirstTimeBackup());
  }
}

TEST(BackupRecords, AFailedOrEmptyListingKeepsTheRecordsOfTheLastOne) {
  AccountFrontRig rig;
  rig.data.listing = "[\"" + AccountFrontRig::listedBackup("4082") + "\",\"" + AccountFrontRig::listedBackup("b35b") +
                     "\"]";
  bool done = false;
  rig.backups->updateBackupListWithBlock([&] { done = true; });
  rig.loop.runUntilIdle();
  ASSERT_TRUE(done);
  ASSERT_EQ(rig.backups->backups().size(), 2u);
  const auto kept = rig.backups->backups();

  struct Case {
    const char* what;
    ScriptedCloudData::result listed;
    std::string listing;
    std::size_t records;  // afterwards
  };
  const std::vector<Case> cases{
      {"the service failing", {500, "HTTP500 busy"}, "", 2},
      {"an empty reply", {200, {}}, "", 2},
      {"a listing without elements", {200, {}}, "[]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.data.listed = c.listed;
    rig.data.listing = c.listing;
    done = false;
    rig.backups->updateBackupListWithBlock([&] { done = true; });
    rig.loop.runUntilIdle();
    EXPECT_TRUE(done);  // the block runs after a failed listing too
    ASSERT_EQ(rig.backups->backups().size(), c.records);
    if (c.records) {
      EXPECT_EQ(rig.backups->backups(), kept);
      EXPECT_EQ(rig.backups->arrayWithDeviceBackupsForModel("b35b").size(), 1u);
    }
  }
}

}  // namespace
}  // namespace agent::testing
