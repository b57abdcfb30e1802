// The analytics object's helpers and notifications: the common values, the shared
// instance, the opt-in notifications and the installer's and uninstaller's notifications.

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "Mac/Common/Analytics/QBAnalyticsValues.h"
#include "Mac/Common/Analytics/QBAnalyticsVantorSessions.h"
#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"

namespace corv::testing {
namespace {

TEST(QBAnalyticsValues, TextsOfNumbersAndDevices) {
  struct Case {
    std::uint64_t pid, unit;
    std::string udid;
  };
  const Case cases[] = {
      {0x2A, 0, "0002a,0"},
      {0x2A, 1, "0002a,YzRjYTQyMzhhMGI5MjM4MjBkY2M1MDlhNmY3NTg0OWI="},
      {0xB023, 305419896, "0b023,NDczZDlhNTQ0N2ExZTY5NjRkNmYyODFkZmRjYzQyMDE="},
      {0x123456, 0, "123456,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QBAnalytics::udidWithProductIdUnitId(c.pid, c.unit), c.udid);
    if (c.unit) {
      EXPECT_EQ(c.udid.size() - c.udid.find(',') - 1, 44u);
    }
  }
  EXPECT_EQ(QBAnalyticsValues::pidText(0), "0");
  EXPECT_EQ(QBAnalyticsValues::pidText(0x2A), "2a");
  EXPECT_EQ(QBAnalyticsValues::codeText(0), "0x0000");
  EXPECT_EQ(QBAnalyticsValues::codeText(0x2A), "0x002a");
  EXPECT_EQ(QBAnalyticsValues::codeText(0x12345), "0x12345");
  EXPECT_EQ(QBAnalyticsValues::serialChecksum(0), plist::Value(0));
  EXPECT_EQ(QBAnalyticsValues::serialChecksum(1), plist::Value("c4ca4238a0b923820dcc509a6f75849b"));
}

TEST(QBAnalyticsValues, ExeGroupAndExecutableName) {
  using Context = std::optional<plist::Dictionary>;
  const Context none;
  const Context noParams = plist::Dictionary{{"app_name", "Editor"}};
  const Context noExecutable = plist::Dictionary{{"params", plist::Dictionary{{"VersionInfo", ""}}}};
  const Context named = plist::Dictionary{{"params", plist::Dictionary{{"Executable", "Photo Editor"}}}};
  for (const Context* c : {&none, &noParams, &noExecutable}) {
    EXPECT_EQ(QBAnalyticsValues::exeGroup(*c), "");
    EXPECT_EQ(QBAnalyticsValues::executableName(*c), std::nullopt);
  }
  EXPECT_EQ(QBAnalyticsValues::exeGroup(named), "photo editor");
  EXPECT_EQ(QBAnalyticsValues::executableName(named), std::optional<std::string>("Photo Editor"));
}

using QBAnalyticsCore = QBAnalyticsRig;

TEST_F(QBAnalyticsCore, OptingOutPostsBothInProcessNotificationsAndNoDistributedOne) {
  std::vector<std::pair<std::string, plist::Dictionary>> posted;
  analytics->setLocalNotificationPoster(
      [&](const std::string& name, const plist::Dictionary& info) { posted.emplace_back(name, info); });
  analytics->onUserOptedIn(false);
  analytics->setLocalNotificationPoster(nullptr);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].first, "QBAnalyticsEnabledSettingWillChange");
  EXPECT_EQ(posted[1].first, "QBAnalyticsEnabledSettingDidChange");
  for (const auto& [name, info] : posted) EXPECT_EQ(info, (plist::Dictionary{{"analyticsEnabled", false}}));
  for (const ipc::Notification& n : center.posted()) EXPECT_EQ(n.name.rfind("QBAnalytics", 0), std::string::npos);
}

TEST_F(QBAnalyticsCore, PostingFromAnotherThreadWaitsForTheMainLoop) {
  std::vector<std::thread::id> postedOn;
  analytics->setLocalNotificationPoster(
      [&](const std::string&, const plist::Dictionary&) { postedOn.push_back(std::this_thread::get_id()); });
  std::thread other([&] { analytics->postNotificationOnMainThread("QBAnalyticsEnabledSettingDidChange", {}); });
  while (loop.pendingPerforms() == 0) std::this_thread::yield();
  EXPECT_TRUE(postedOn.empty());
  loop.runUntilIdle();
  other.join();
  analytics->postNotificationOnMainThread("", {});  // an empty name posts nothing
  analytics->setLocalNotificationPoster(nullptr);
  ASSERT_EQ(postedOn.size(), 1u);
  EXPECT_EQ(postedOn[0], std::this_thread::get_id());
}

TEST_F(QBAnalyticsCore, ListeningTwiceObservesOnceAndFollowsTheInstallers) {
  analytics->startListeningForDistributedDaemonNotifications();
  analytics->startListeningForDistributedDaemonNotifications();
  analytics->postDistributedNotificationOnMainThread(QBAnalyticsUpgradeStarted, {});
  loop.runUntilIdle();
  EXPECT_EQ(analytics->upgrades, 1);
  EXPECT_TRUE(analytics->upgrading());
  EXPECT_EQ(analytics->uninstalls, 0);
  center.post(QBAnalyticsUninstallStarted, "com.example.uninstaller", {});
  loop.runUntilIdle();
  EXPECT_EQ(analytics->uninstalls, 1);
  EXPECT_TRUE(analytics->uninstalling());
  const std::vector<ipc::Notification> posted = center.posted();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].name, "QBAnalyticsUpgradeStarted");
  EXPECT_EQ(posted[0].object, "com.example.agent");
}

}  // namespace
}  // namespace corv::testing
