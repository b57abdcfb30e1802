// The installers' announcements: a notification to every process of the user, then a wait
// for the observers the analytics object was handed.

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corv::testing {
namespace {

class InstallerAnalytics : public QBAnalytics {
 public:
  explicit InstallerAnalytics(const Environment& environment) : QBAnalytics(environment) {}
};

TEST(QBAnalyticsInstallers, AnnouncingPostsToEveryProcessThenWaitsForTheObservers) {
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter center;
  CORVAnalytics::Environment environment;
  environment.settings.applicationId = "com.example.uninstaller";
  environment.mainLoop = &loop;
  environment.notifications = &center;
  InstallerAnalytics analytics(environment);

  std::vector<std::pair<std::size_t, std::chrono::milliseconds>> waits;  // posts seen, wait
  analytics.setObserverWait([&](std::chrono::milliseconds wait) { waits.emplace_back(center.posted().size(), wait); });
  analytics.uninstallStarted();
  analytics.upgradeStarted();

  const std::vector<ipc::Notification> posted = center.posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].name, "QBAnalyticsUninstallStarted");
  EXPECT_EQ(posted[1].name, "QBAnalyticsUpgradeStarted");
  for (const ipc::Notification& n : posted) {
    EXPECT_EQ(n.object, "com.example.uninstaller");
    EXPECT_TRUE(n.userInfo.empty());
  }
  // Each wait of 3.0 s comes after its own post.
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0], std::make_pair(std::size_t{1}, std::chrono::milliseconds(3000)));
  EXPECT_EQ(waits[1], std::make_pair(std::size_t{2}, std::chrono::milliseconds(3000)));
}

}  // namespace
}  // namespace corv::testing
