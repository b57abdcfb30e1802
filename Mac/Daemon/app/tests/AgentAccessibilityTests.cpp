// The agent's one permission to post input, as its services ask it: the feature services
// answer and wait with the permission the composition handed them, and the settings
// window's check through the notice services reaches the same permission's waiters. The
// uinput device is a file of the test's own, made writable or removed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Mac/Daemon/app/AgentNoticeServices.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/updates/QBNotificationHistory.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/defaults/UserDefaults.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace agent {
namespace {

using namespace std::chrono_literals;

class NoHistory : public QBNotificationHistory {
 public:
  std::optional<Time> getLastUpdateNotification(const std::string&) override { return std::nullopt; }
  void saveUpdateNotificationTime(const std::string&) override {}
};

class AgentAccessibility : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(device); }

  void grant() { std::ofstream(device).put('\n'); }

  runloop::ManualRunLoop loop;
  const ::corv::testing::TempDir folder;
  const std::filesystem::path device = folder / "uinput";
  std::shared_ptr<QBAccessibilityPermission> permission = std::make_shared<QBAccessibilityPermission>(loop, device.string());
  corv::testing::RecordingQBAnalytics analytics{
      corv::testing::environmentIn(folder.path(), "com.example.suite", "com.example.agent", loop, nullptr)};
};

TEST_F(AgentAccessibility, FeatureServicesAskThePermissionTheyWereHanded) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> recorded;
  QBAccessibilityPermission::Services services;
  services.recordRequestShown = [&](std::uint32_t modelId, std::uint32_t unitId) {
    recorded.emplace_back(modelId, unitId);
  };
  permission->setServices(std::move(services));
  const defaults::UserDefaults userDefaults("com.corvane.tarsel", "");
  auto featureServices =
      std::make_shared<AgentFeatureServices>(loop, userDefaults, permission, agent_testing::noTranslations(), analytics,
                                             std::make_shared<PluginHost>());
  QBFeatureServices& handed = *featureServices;

  EXPECT_FALSE(handed.isAccessibilityApproved());
  handed.requestAccessibilityIfNeededForDevice(0xB023, 0x0a1b2c3d);
  EXPECT_EQ(recorded, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0xB023, 0x0a1b2c3d}}));
  int granted = 0;
  handed.registerForAccessibilityResponse([&] { ++granted; });
  EXPECT_TRUE(permission->accessibilityBlocked());
  EXPECT_EQ(permission->waiting(), 1u);

  grant();
  EXPECT_TRUE(handed.isAccessibilityApproved());
  loop.advance(QBAccessibilityPermission::kRecheckInterval);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(permission->accessibilityBlocked());
}

TEST_F(AgentAccessibility, TheSettingsWindowsCheckRunsTheHandedPermissionsWaiters) {
  YMNotificationCenter::Environment environment;
  environment.mainLoop = &loop;
  YMNotificationCenter center(std::move(environment));
  NoHistory history;
  AgentNoticeServices notices(center, history, permission, [] {});
  int granted = 0;
  permission->registerForAccessibilityResponse([&] { ++granted; });

  notices.accessibilityCheck();
  EXPECT_EQ(granted, 0) << "no access yet";
  grant();
  notices.accessibilityCheck();
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(permission->accessibilityBlocked());
}

TEST_F(AgentAccessibility, ServicesAreNotMadeWithoutAPermission) {
  const defaults::UserDefaults userDefaults("com.corvane.tarsel", "");
  EXPECT_THROW(AgentFeatureServices(loop, userDefaults, nullptr, agent_testing::noTranslations(), analytics,
                                    std::make_shared<PluginHost>()),
               std::invalid_argument);
  YMNotificationCenter center({});
  NoHistory history;
  EXPECT_THROW(AgentNoticeServices(center, history, nullptr, [] {}), std::invalid_argument);
}

}  // namespace
}  // namespace agent
