// The stand-ins of the services this system lacks: every account operation the settings
// server hands on gets the account front's failure reply for its kind; every update and
// plug-in request gets one failure result under its product name or plug-in.

#include <gtest/gtest.h>

#include <set>

#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/UnavailableAccountBackend.h"
#include "Mac/Daemon/app/UnavailablePluginHost.h"
#include "Mac/Daemon/app/UnavailableUpdateClient.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

namespace agent {
namespace {

// A set makes the comparison independent of key order while still catching a missing or an extra
// key.
std::set<std::string> keysOf(const plist::Dictionary& dictionary) {
  const auto keys = dictionary.keys();
  return {keys.begin(), keys.end()};
}

TEST(UnavailableAccountBackend, EveryOperationIsAnsweredAtOnceWithItsKindsFailure) {
  using Keys = std::set<std::string>;
  // Three key sets recur in the table: this one for replies with an error code in info, the next
  // for replies that name the device, and a lone trigger for the rest, apart from the sign-out and
  // restore rows.
  const Keys codes{"trigger", "error_code", "error_msg"};
  const Keys device{"trigger", "model_id", "unit_id"};
  // Model id, unit id, then the store reason. Reason 3 is why storeBackUpForDevice expects the
  // trigger deviceSelector; the other two operations given these arguments keep a trigger of their
  // own.
  const plist::Array deviceArguments{std::uint64_t(0x4082), std::uint64_t(0x0A1B2C3D), std::uint64_t(3),
                                     std::string("request")};
  // The trigger is listed apart from the operation because they can differ: both social sign-ins
  // share one trigger, and some backup operations spell theirs with a small u in "Backup".
  struct Case {
    const char* operation;
    plist::Array arguments;
    const char* trigger;
    bool succeeded;
    Keys info;
  } cases[] = {
      {"signUpWithEmail", {}, "signUpWithEmail", false, codes},
      {"signInWithEmail", {}, "signInWithEmail", false, codes},
      {"signInWithWebSSO", {}, "signInWithWebSSO", false, codes},
      {"signInWithFacebook", {}, "signInWithSocial", false, codes},
      {"signInWithGoogle", {}, "signInWithSocial", false, codes},
      {"getInfo", {}, "getInfo", false, codes},
      {"validateLoggedInSession", {}, "validateLoggedInSession", true, codes},  // 600 counts as valid
      {"forgotPassword", {}, "forgotPassword", false, {"trigger"}},
      {"resend", {}, "resend", false, {"trigger"}},
      {"signOut", {}, "signOut", true, {"trigger", "clear_cache"}},
      {"settingsChangedForDevice", deviceArguments, "settingsChangedForDevice", false, device},
      {"storeBackUpForDevice", deviceArguments, "deviceSelector", false, device},
      {"listBackUpsForRequest", {}, "listBackUpsForRequest", false, {"trigger"}},
      {"deleteBackUpAtPath", {}, "deleteBackupAtPath", false, {"trigger"}},
      {"restoreBackUpForDevice", deviceArguments, "restoreBackupForDevice", false,
       {"trigger", "model_id", "unit_id", "error_code", "error_msg"}},
      {"subscribeToEmailNotifications", {}, "subscribeToEmailNotifications", false, {"trigger"}},
      {"emailSubscriptionStatus", {}, "emailSubscriptionStatus", false, codes},
  };
  UnavailableAccountBackend backend;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    std::vector<plist::Dictionary> replies;
    backend.request(c.operation, c.arguments, "request", [&](const plist::Dictionary& payload) { replies.push_back(payload); });
    // Checked straight after request with no loop run in between, so the callback must have been
    // called once before request returned.
    ASSERT_EQ(replies.size(), 1u);
    const plist::Dictionary& reply = replies[0];
    // The fallback is the opposite of the expected value, so a reply without the succeeded key
    // fails in either case.
    EXPECT_EQ(reply.getBool("succeeded", !c.succeeded), c.succeeded);
    const plist::Dictionary* info = reply.getDict("info");
    // Stops here on a missing info dictionary, since the pointer is dereferenced below.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getString("trigger"), c.trigger);
    // Compares the whole key set, so a key added to a reply fails until the table lists it.
    EXPECT_EQ(keysOf(*info), c.info);
    if (c.info.count("error_code")) {
      EXPECT_EQ(info->getInteger("error_code"), 600);
      EXPECT_EQ(info->getString("error_msg"), "Network Failure");
    }
    // The ids must come back as they were passed in the first two arguments.
    if (c.info.count("model_id")) {
      EXPECT_EQ(info->getInteger("model_id"), 0x4082);
      EXPECT_EQ(info->getInteger("unit_id"), 0x0A1B2C3D);
    }
    // The sign-out reply alone carries no error.
    EXPECT_EQ(reply.contains("error"), std::string(c.operation) != "signOut");
  }
}

// Reasons 0 to 5 are the known ones. 6 and 0xFFFFFFFF lie outside that range and fall back to
// manualBackup, the same text as for 0.
TEST(UnavailableAccountBackend, StoreReasonsGiveTheirTriggers) {
  const std::pair<std::uint64_t, const char*> reasons[] = {
      {0, "manualBackup"}, {1, "accountVerification"}, {2, "timeOut"},      {3, "deviceSelector"},
      {4, "userInterfaceBackupPage"}, {5, "userInterfaceClosed"}, {6, "manualBackup"}, {0xFFFFFFFF, "manualBackup"},
  };
  // Compares the characters rather than the pointers, and prints the reason when a pair fails.
  for (const auto& [reason, trigger] : reasons) EXPECT_STREQ(UnavailableAccountBackend::storeTrigger(reason), trigger) << reason;
}

// The order of the calls matters: results are matched by position with the expected table, and
// context_id counts the requests from 1.
TEST(UnavailableUpdateClient, EachRequestGetsOneFailureUnderItsProductName) {
  ipc::InProcessNotificationCenter notifications;
  UnavailableUpdateClient updates(notifications);
  updates.enqueueCorvMgrPackageRequest({0x4082});
  // The product name is built from the device id in hex and the last argument, giving
  // 4082_fw_bt_2; the version text does not appear in it.
  updates.enqueueFirmwarePackageRequest(0x4082, "RBM 12.01", 2);
  updates.downloadPackage("Ambrel", false);
  // The decimal id after the colon turns into hex in the product name: 45069 is 0xB00D, hence
  // b00d_video. A plain name such as Ambrel is kept as it is.
  updates.downloadPackage("video:45069", true);
  updates.enqueueCorvVelmoraPackageRequest();
  // Shares its product name with the download request before it; only message_id 1 and ipc_result
  // 4, against 0 and 2, tell the two answers apart.
  updates.installCorvVelmoraPackage();
  struct Result {
    const char* product;
    std::int64_t message, result;
  } expected[] = {
      {"corvmgr", 0, 2}, {"4082_fw_bt_2", 0, 2}, {"Ambrel", 0, 2}, {"b00d_video", 0, 2}, {"corvvelmora", 0, 2},
      {"corvvelmora", 1, 4},
  };
  const auto posted = notifications.posted();
  // Guards the indexing of expected in the loop, and shows that no request was answered twice.
  ASSERT_EQ(posted.size(), std::size(expected));
  for (std::size_t i = 0; i < posted.size(); ++i) {
    SCOPED_TRACE(expected[i].product);
    EXPECT_EQ(posted[i].name, kNotificationUpdater);
    EXPECT_EQ(posted[i].userInfo.getString("product_name"), expected[i].product);
    EXPECT_EQ(posted[i].userInfo.getInteger("message_id"), expected[i].message);
    EXPECT_EQ(posted[i].userInfo.getInteger("ipc_result"), expected[i].result);
    EXPECT_EQ(posted[i].userInfo.getInteger("context_id"), static_cast<std::int64_t>(i + 1));
  }
  // Each request was answered with its failure, so nothing may remain pending or queued
  // afterwards.
  EXPECT_FALSE(updates.checkForPendingPackages());
  EXPECT_TRUE(updates.isRequestsQueueEmpty());
}

TEST(UnavailablePluginHost, EveryPluginOfAnInstallationGetsAFailedResult) {
  ipc::InProcessNotificationCenter notifications;
  UnavailablePluginHost plugins(notifications);
  // Three kinds of entry: a full descriptor, one without a model id that is not whitelisted, and a
  // bare number instead of a dictionary. None of them may be dropped, as the caller gets one
  // result for each entry, in order.
  plugins.installPlugins({plist::Dictionary{{"pluginGUID", "guid-a"}, {"whitelisted", true}, {"modelId", 0x6B350}},
                          plist::Dictionary{{"pluginGUID", "guid-b"}, {"whitelisted", false}}, plist::Value(7)});
  const auto posted = notifications.posted();
  ASSERT_EQ(posted.size(), 3u);
  for (const auto& n : posted) {
    EXPECT_EQ(n.name, kNotificationPluginInstall);
    EXPECT_EQ(n.userInfo.getInteger("PlugsetterResult"), 1);
  }
  EXPECT_EQ(posted[0].userInfo.getString("PlugInGuid"), "guid-a");
  EXPECT_EQ(posted[0].userInfo.getInteger("modelId"), 0x6B350);
  EXPECT_EQ(posted[1].userInfo.getString("PlugInGuid"), "guid-b");
  // A descriptor without a model id gives a result without the key, not one holding zero.
  EXPECT_FALSE(posted[1].userInfo.contains("modelId"));
  EXPECT_EQ(posted[2].userInfo.getString("PlugInGuid"), "");  // not a descriptor: still answered
}

// The name passed in replaces the default notification name; the contents of the result stay the
// same.
TEST(UnavailablePluginHost, ARestoresInstallationIsAnsweredUnderItsOwnName) {
  ipc::InProcessNotificationCenter notifications;
  UnavailablePluginHost plugins(notifications);
  const std::string name = "com.corvane.manager.brivel.plugin_install_notification.import";
  plugins.installPluginsWithNotificationName({plist::Dictionary{{"pluginGUID", "guid-a"}, {"whitelisted", true}}}, name);
  const auto posted = notifications.posted();
  // A single post also rules out a second copy under the default name.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, name);
  EXPECT_EQ(posted[0].userInfo.getString("PlugInGuid"), "guid-a");
  EXPECT_EQ(posted[0].userInfo.getInteger("PlugsetterResult"), 1);
}

}  // namespace
}  // namespace agent
