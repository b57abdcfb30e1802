// A store request's reason picks the backup event and the reply's trigger; the events that
// only flush a pending change store nothing when none is pending.

#include <gtest/gtest.h>

#include "Mac/Daemon/account/tests/AccountFrontRig.h"

namespace agent::testing {
namespace {

TEST(StoreReasons, EachReasonGivesItsEventsTriggerAndOnlyAManualBackupItsOperationCode) {
  struct Case {
    std::uint32_t reason;
    const char* trigger;
    bool stores;  // false: a flush with no change pending
  };
  const std::vector<Case> cases{
      {0, "manualBackup", true},           {1, "accountVerification", true},
      {2, "timeOut", true},                {3, "deviceSelector", false},
      {4, "userInterfaceBackupPage", false}, {5, "userInterfaceClosed", false},
      {6, "manualBackup", true},           {0xFFFFFFFF, "manualBackup", true},
  };
  AccountFrontRig rig;
  rig.getInfo();  // a verified account
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    rig.data.stored.clear();
    const std::string id = "STORE-" + std::to_string(c.reason);
    plist::Array arguments;
    for (std::uint64_t v : {std::uint64_t(0x4082), std::uint64_t(7), std::uint64_t(c.reason)})
      arguments.emplace_back(v);
    arguments.emplace_back(id);
    const plist::Dictionary reply = rig.ask("storeBackUpForDevice", arguments, id);
    const plist::Dictionary* info = reply.getDict("info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getString("trigger"), c.trigger);
    EXPECT_EQ(reply.getBool("succeeded", !c.stores), c.stores) << reply.getString("error");
    ASSERT_EQ(rig.data.stored.size(), c.stores ? 1u : 0u);
    if (c.stores) {
      EXPECT_EQ(info->getInteger("model_id"), 0x4082);
      EXPECT_EQ(info->getInteger("unit_id"), 0);  // per model
      EXPECT_EQ(info->getString("error_msg"), "Uploaded to tolmesh db successfully");
      EXPECT_EQ(info->contains("operation_code"), std::string(c.trigger) == "manualBackup");
      EXPECT_EQ(corv::ssoUtil::ssoBackup::getElementFromPath(rig.data.stored[0], 3), "4082");
      EXPECT_EQ(corv::ssoUtil::ssoBackup::getElementFromPath(rig.data.stored[0], 4), "0");
    } else {
      EXPECT_EQ(info->getInteger("error_code", -1), 0);
      EXPECT_EQ(info->getString("error_msg"), "SSB002 No changes pending");
      EXPECT_FALSE(info->contains("model_id"));
    }
  }
}

}  // namespace
}  // namespace agent::testing
