// The campaigns' global settings over a store handed to them: what they read is the
// store's, and what they merge lands in it without telling the settings window.
#include <gtest/gtest.h>

#include <vector>

#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"
#include "testing/agent/TemporarySettingsStore.h"

namespace {

TEST(CampaignStoreSettings, ReadAndMergeTheHandedStoreWithoutANotification) {
  std::vector<int> posted;
  agent_testing::TemporarySettingsStore store([&posted](QBSettingsManager::Configuration& config) {
    config.postDaemonNotification = [&posted](int type, std::uint32_t, std::uint32_t, std::uint32_t,
                                              const plist::Value&) { posted.push_back(type); };
  });
  store->updateGlobalSettings(plist::Dictionary{{"NewSoftwareNotificationDisplayTimeInterval", 30.0}});
  ASSERT_FALSE(posted.empty()) << "the store tells of an ordinary update";
  store->accessGlobalSettings();  // the first read merges the defaults in, and tells of it
  posted.clear();

  const CampaignGlobalSettings settings(*store);
  EXPECT_EQ(settings.secondsOr("NewSoftwareNotificationDisplayTimeInterval", 1200), 30);
  EXPECT_FALSE(settings.flag("NewSoftwareNeverShow"));

  settings.merge(plist::Dictionary{{"NewSoftwareNeverShow", true}});
  EXPECT_TRUE(store->accessGlobalSettings().getBool("NewSoftwareNeverShow"));
  EXPECT_TRUE(settings.flag("NewSoftwareNeverShow"));
  EXPECT_TRUE(posted.empty());
}

}  // namespace
