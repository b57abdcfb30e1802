// The campaign and install notices on a fake clock: when they are delivered, what each
// click and menu choice does, and what lasts.
#include <gtest/gtest.h>

#include "CampaignTestRig.h"

namespace {

class NewSoftwareNotices : public ::testing::Test, protected CampaignTestRig {};

TEST_F(NewSoftwareNotices, CampaignNoticeIsDeliveredAfterTheDisplayDelay) {
  struct Case {
    const char* name;
    std::optional<plist::Value> displaySetting;
    double delay;
  };
  const Case cases[] = {{"default", std::nullopt, 1200},
                        {"override", plist::Value(2.0), 2},
                        {"integer override", plist::Value(30), 30},
                        {"zero counts as missing", plist::Value(0.0), 1200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    global = {};
    if (c.displaySetting) global.set(kNewSoftwareNotificationDisplayTimeIntervalKey, *c.displaySetting);
    QBNewSoftwareManager manager(softwareEnvironment());
    manager.showUserNotificationForDeviceActiveCampaign(2);
    EXPECT_TRUE(nextDeliveryAfter(c.delay));
    const desktop::UserNotice shown = notices.delivered().back().second;
    EXPECT_EQ(shown.title, "Next Generation Velmora");
    EXPECT_EQ(shown.informativeText, "The next generation is here!  Click to upgrade to Corv Velmora");
    EXPECT_EQ(shown.actionButtonTitle, "Download");
    EXPECT_EQ(shown.additionalActions,
              (std::vector<std::pair<std::string, std::string>>{{"tomorrow", "tomorrow"},
                                                                {"next_week", "next week"},
                                                                {"never", "never"}}));
    EXPECT_EQ(shown.userInfo.getString("NotificationName"), kNewSoftwareUserNotificationName);
  }
}

TEST_F(NewSoftwareNotices, NeverKeyRecordsTheCampaignButSchedulesNothing) {
  global.set(kNewSoftwareNotificationNeverKey, true);
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showUserNotificationForDeviceActiveCampaign(1);
  EXPECT_EQ(manager.activeCampaign(), 1);
  EXPECT_FALSE(manager.isScheduled());
  advanceSeconds(2000);
  EXPECT_EQ(notices.deliveries(), 0);
}

struct ActivationCase {
  const char* name;
  bool installNotice;
  std::int64_t campaign;
  int type;
  const char* action;
  int downloads, installs;
  std::vector<std::string> urls;
  double rescheduledAfter;  // 0: not delivered again
  bool neverWritten;
};

TEST_F(NewSoftwareNotices, ActivationsGiveRequestsRemindersAndSettings) {
  const std::string page = "https://www.corvane.com/velmora";
  const ActivationCase cases[] = {
      {"campaign 1 contents opens the page", false, 1, 1, "", 0, 0, {page}, 0, false},
      {"campaign 2 contents downloads", false, 2, 1, "", 1, 0, {}, 0, false},
      {"campaign 3 contents does nothing", false, 3, 1, "", 0, 0, {}, 0, false},
      {"campaign 1 button reminds tomorrow", false, 1, 2, "", 0, 0, {}, 86400, false},
      {"campaign 2 button downloads", false, 2, 2, "", 1, 0, {}, 0, false},
      {"campaign 3 button does nothing", false, 3, 2, "", 0, 0, {}, 0, false},
      {"campaign tomorrow", false, 2, 4, "tomorrow", 0, 0, {}, 86400, false},
      {"campaign next week", false, 1, 4, "next_week", 0, 0, {}, 604800, false},
      {"campaign never", false, 2, 4, "never", 0, 0, {}, 0, true},
      {"campaign unknown type", false, 2, 3, "", 0, 0, {}, 0, false},
      {"install contents installs", true, 2, 1, "", 0, 1, {}, 0, false},
      {"install button installs", true, 2, 2, "", 0, 1, {}, 0, false},
      {"install tomorrow", true, 2, 4, "tomorrow", 0, 0, {}, 86400, false},
      {"install next week", true, 2, 4, "next_week", 0, 0, {}, 604800, false},
      {"install never writes nothing", true, 2, 4, "never", 0, 0, {}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    global = {};
    downloads = installs = 0;
    openedURLs.clear();
    QBNewSoftwareManager manager(softwareEnvironment());
    if (c.installNotice) {
      manager.showInstallBrivelNewUserNotification();
    } else {
      manager.showUserNotificationForDeviceActiveCampaign(c.campaign);
      advanceSeconds(1200);
    }
    ASSERT_NE(shownId(), 0u);
    const int deliveries = notices.deliveries();
    notices.click(shownId(), c.type, c.action);
    // The requests are posted to the main loop, never made inside the click.
    EXPECT_EQ(downloads + installs, 0);
    loop.runUntilIdle();
    EXPECT_EQ(downloads, c.downloads);
    EXPECT_EQ(installs, c.installs);
    EXPECT_EQ(openedURLs, c.urls);
    EXPECT_EQ(global.getBool(kNewSoftwareNotificationNeverKey), c.neverWritten);
    if (c.rescheduledAfter > 0) {
      EXPECT_TRUE(nextDeliveryAfter(c.rescheduledAfter));
    } else if (!c.installNotice) {
      advanceSeconds(700000);
      EXPECT_EQ(notices.deliveries(), deliveries);
    }
  }
}

TEST_F(NewSoftwareNotices, ReminderDelayOverrideServesBothReminders) {
  global.set(kNewSoftwareNotificationTimeIntervalKey, 60.0);
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showUserNotificationForDeviceActiveCampaign(2);
  advanceSeconds(1200);
  notices.click(shownId(), desktop::kActivationAdditionalActionClicked, "tomorrow");
  EXPECT_TRUE(nextDeliveryAfter(60));
  notices.click(shownId(), desktop::kActivationAdditionalActionClicked, "next_week");
  EXPECT_TRUE(nextDeliveryAfter(60));
  // Only one notice of the campaign is on screen at a time.
  EXPECT_EQ(notices.delivered().size(), 1u);
}

TEST_F(NewSoftwareNotices, OneNoticeObjectKeepsItsTextsWhileClicksFollowTheCampaign) {
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showUserNotificationForDeviceActiveCampaign(1);
  manager.showUserNotificationForDeviceActiveCampaign(2);  // moves the delivery only
  EXPECT_TRUE(nextDeliveryAfter(1200));
  EXPECT_EQ(notices.deliveries(), 1);
  const desktop::UserNotice shown = notices.delivered().back().second;
  EXPECT_EQ(shown.title, "New Corvane Beta Software");
  EXPECT_EQ(shown.actionButtonTitle, "tomorrow");
  EXPECT_EQ(shown.additionalActions.size(), 2u);
  notices.click(shownId(), desktop::kActivationContentsClicked);
  loop.runUntilIdle();
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(openedURLs.empty());
  EXPECT_TRUE(notices.delivered().empty());  // the clicked notice is withdrawn
}

TEST_F(NewSoftwareNotices, NeverOnTheInstallNoticeDoesNotLast) {
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showInstallBrivelNewUserNotification();
  ASSERT_EQ(notices.deliveries(), 1);
  EXPECT_EQ(notices.delivered().back().second.actionButtonTitle, "Install");
  notices.click(shownId(), desktop::kActivationAdditionalActionClicked, "never");
  EXPECT_TRUE(notices.delivered().empty());
  manager.showInstallBrivelNewUserNotification();
  EXPECT_EQ(notices.deliveries(), 2);
  QBNewSoftwareManager later(softwareEnvironment());
  later.showInstallBrivelNewUserNotification();
  EXPECT_EQ(notices.deliveries(), 3);
}

TEST_F(NewSoftwareNotices, JapaneseLocaleNamesTheBrandAndDomainOfJapan) {
  QBNewSoftwareManager manager(softwareEnvironment("ja_JP"));
  manager.showUserNotificationForDeviceActiveCampaign(1);
  advanceSeconds(1200);
  EXPECT_EQ(notices.delivered().back().second.title, "New Corvanu Beta Software");
  notices.click(shownId(), desktop::kActivationContentsClicked);
  EXPECT_EQ(openedURLs, (std::vector<std::string>{"https://www.corvanu.co.jp/velmora"}));
}

// The beta notice's title is branded with the domains its environment is handed.
TEST_F(NewSoftwareNotices, TheBetaTitleNamesTheDomainsItIsHanded) {
  const corv::BrandDomains domains{"maker.example", "www.maker.example", "maker.example.jp", "www.maker.example.jp"};
  for (const char* locale : {"en_US", "ja_JP"}) {
    SCOPED_TRACE(locale);
    QBNewSoftwareManager::Environment environment = softwareEnvironment(locale, domains);
    environment.localized = [](const std::string& key) {
      return key == "New %CorvBrand% Beta Software" ? std::string("New %CorvBrand% beta at %corvdomain%")
                                                    : std::string();
    };
    QBNewSoftwareManager manager(std::move(environment));
    manager.showUserNotificationForDeviceActiveCampaign(1);
    advanceSeconds(1200);
    ASSERT_FALSE(notices.delivered().empty());
    EXPECT_EQ(notices.delivered().back().second.title, std::string(locale) == "ja_JP"
                                                           ? "New Corvanu beta at maker.example.jp"
                                                           : "New Corvane beta at maker.example");
    manager.removeScheduledUserNotification();
  }
}

TEST_F(NewSoftwareNotices, ForeignNoticesAreIgnored) {
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showUserNotificationForDeviceActiveCampaign(2);
  advanceSeconds(1200);
  desktop::UserNotice foreign = notices.delivered().back().second;
  foreign.userInfo.set("NotificationSender", "someone.else");
  notices.deliver(foreign);
  notices.click(shownId(), desktop::kActivationContentsClicked);
  loop.runUntilIdle();
  EXPECT_EQ(downloads, 0);
}

TEST_F(NewSoftwareNotices, RemovingScheduledNoticesCancelsAndWithdraws) {
  QBNewSoftwareManager manager(softwareEnvironment());
  manager.showUserNotificationForDeviceActiveCampaign(2);
  manager.showInstallBrivelNewUserNotification();
  manager.removeScheduledUserNotification();
  manager.removeScheduledInstallUserNotification();
  EXPECT_TRUE(notices.delivered().empty());
  advanceSeconds(2000);
  EXPECT_EQ(notices.deliveries(), 1);  // only the install notice, before its removal
}

}  // namespace
