// The agent's analytics connections: the feature implementations' and the gesture code's
// usage events, the application's device events and the opt-in notifications reach the
// analytics object, whose events a recording sink keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/Analytics/tests/QBAnalyticsTestRig.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/AgentFeatureServices.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/app/DesktopOnScreenNotices.h"
#include "Mac/Daemon/app/QBAgentAnalytics.h"
#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Mac/Daemon/buttons/FeatureServicesClickAnalytics.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/desktop/StatusItems.h"
#include "Platform/defaults/UserDefaults.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"

namespace agent {
namespace {

// The application in front as the test sets it; no switches.
class FrontApplication : public ForegroundApplicationWatch {
 public:
  bool isRunning() const override { return true; }
  void start() override {}
  std::shared_ptr<void> addApplicationObserver(ApplicationObserver) override { return std::make_shared<int>(0); }
  std::optional<ForegroundApplication> currentApplication() override { return front; }

  std::optional<ForegroundApplication> front;
};

class AgentAnalyticsServices : public corv::testing::QBAnalyticsRig {
 protected:
  ~AgentAnalyticsServices() override { featureServices->setUsageCache(nullptr); }

  // A usage cache of the test's own, new, in the test's own folder, for the feature services.
  corv::QBAnalyticEventCache& useUsageCache(const std::string& name) {
    usageFile = usageFolder / name;
    std::filesystem::remove(usageFile);
    usageCache = std::make_unique<corv::QBAnalyticEventCache>(usageFile);
    featureServices->setUsageCache(usageCache.get());
    return *usageCache;
  }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const plist::Dictionary& event : analytics->events) out.push_back(event.getString("evname"));
    analytics->events.clear();
    return out;
  }

  desktop::RecordingNotifications notifications;
  desktop::RecordingStatusItems panel;
  YMKeysLockStatusMenu menu{panel, loop};
  DesktopOnScreenNotices onScreen{notifications, loop};
  YMTheatre theatre{onScreen, menu, [](const std::string&) { return std::string(); }};
  const defaults::UserDefaults userDefaults{"com.corvane.tarsel", ""};
  std::shared_ptr<AgentFeatureServices> featureServices = std::make_shared<AgentFeatureServices>(
      loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop), agent_testing::noTranslations(), *analytics,
      std::make_shared<PluginHost>(), theatre, notifications, 0x5eed);
  FrontApplication frontApplication;
  corv::testing::TempDir usageFolder;
  std::filesystem::path usageFile;
  std::unique_ptr<corv::QBAnalyticEventCache> usageCache;
};

TEST_F(AgentAnalyticsServices, DialReportsOfTheFeatureImplementationBecomeASession) {
  QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);  // the dial keyboard's context as profile
  auto profile = featureServices->setApplicationProfileDelegate(
      [] { return std::optional<plist::Dictionary>(plist::Dictionary{{"app_name", "Editor"}, {"app_ver", "2"}}); });
  using Report = QBFeatureServices::VantorAnalyticsEvent;
  QBFeatureServices& services = *featureServices;
  services.vantorEventTriggeredForUnit(Report{1, 0, 1, 0, 0, 0}, 9);
  services.vantorEventTriggeredForUnit(Report{2, 1, 1, -3, 0, 0}, 9);
  services.vantorEventTriggeredForUnit(Report{3, 3, 1, 2, 0, 0}, 9);
  ASSERT_EQ(analytics->events.size(), 3u);
  const plist::Dictionary& rotation = analytics->events[1];
  EXPECT_EQ(rotation.getString("evname"), "vantor_rotation");
  EXPECT_EQ(*rotation.get("evdata"), plist::Value(5u));
  EXPECT_EQ(*rotation.get("evstatus"), plist::Value(1));
  EXPECT_EQ(*rotation.get("extra"), plist::Value(plist::Dictionary{{"app_name", "Editor"}, {"app_ver", "2"}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"vantor_touch", "vantor_rotation", "vantor_release"}));
}

TEST_F(AgentAnalyticsServices, FeatureAndGestureEventsReachTheAnalytics) {
  QBFeatureServices& services = *featureServices;
  services.batteryChangeStatusForDeviceUnitDictionary(0xB023, 0, plist::Dictionary{{"level", 20}});
  services.DPIValueChangedForModeStartEndProductExtendedUnit(1, 400, 800, 0xB023, 0, 0);
  services.tiltClickPerformedForProductExtendedDirection(0xB023, 0, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"battery_status_change", "dpi_adjustment_long_press", "tilt_left"}));

  services.gesturePerformed("swipe_up", 0);
  const std::string group = services.gesturePerformedWithGroup("pan", 2, "");
  EXPECT_EQ(group.size(), 36u);
  EXPECT_EQ(services.gesturePerformedWithGroup("pan", 2, group), group);
  EXPECT_EQ(services.gesturePerformedWithGroup("", 2, group), group);  // nothing sent
  services.dpiModeChanged(0, 1600, 0xB023, 0, 0);
  ASSERT_EQ(analytics->events.size(), 4u);
  EXPECT_EQ(analytics->events[1].getString("evgroup"), group);
  EXPECT_EQ(analytics->events[2].getString("evgroup"), group);
  EXPECT_EQ(names(), (std::vector<std::string>{"gesture", "fn+gesture+arrows", "fn+gesture+arrows",
                                               "dpi_adjustment_short_press"}));
}

// A resolution change names the application in front as the watch handed to the agent's
// analytics answers it: nothing without one, its executable's name with one.
// The usage events go to the analytics the services were made with, from the start, and
// to no other agent's in the process; once the services are detached, nowhere.
TEST_F(AgentAnalyticsServices, UsageEventsGoToTheAnalyticsTheServicesWereMadeWith) {
  const corv::testing::TempDir otherFolder;
  corv::testing::RecordingQBAnalytics otherAnalytics(
      corv::testing::environmentIn(otherFolder.path(), "com.example.other-suite", "com.example.other-agent", loop, &center));
  AgentFeatureServices otherServices(loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop),
                                     agent_testing::noTranslations(), otherAnalytics,
                                     std::make_shared<PluginHost>());

  QBFeatureServices& services = *featureServices;
  services.tiltClickPerformedForProductExtendedDirection(0xB023, 0, 2);
  EXPECT_EQ(names(), std::vector<std::string>{"tilt_left"});
  EXPECT_TRUE(otherAnalytics.events.empty());

  QBFeatureServices& others = otherServices;
  others.batteryChangeStatusForDeviceUnitDictionary(0xB023, 0, plist::Dictionary{{"level", 20}});
  ASSERT_EQ(otherAnalytics.events.size(), 1u);
  EXPECT_EQ(otherAnalytics.events[0].getString("evname"), "battery_status_change");
  EXPECT_TRUE(names().empty());

  featureServices->detach();
  services.tiltClickPerformedForProductExtendedDirection(0xB023, 0, 2);
  EXPECT_TRUE(names().empty());
  EXPECT_FALSE(services.analyticsEnabled());
}

TEST_F(AgentAnalyticsServices, ResolutionEventsNameTheFrontApplicationOfTheHandedWatch) {
  QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);
  QBFeatureServices& gestures = *featureServices;
  gestures.dpiModeChanged(0, 1600, 0xB023, 0, 0);
  frontApplication.front = ForegroundApplication{"/usr/bin/made-up-editor", "made-up-editor", 4242};
  gestures.dpiModeChanged(0, 800, 0xB023, 0, 0);
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_FALSE(analytics->events[0].contains("extra"));
  ASSERT_TRUE(analytics->events[1].get("extra"));
  EXPECT_EQ(*analytics->events[1].get("extra"), plist::Value(plist::Dictionary{{"app_name", "made-up-editor"}}));
}

TEST_F(AgentAnalyticsServices, DeviceAndSystemEventsOfTheApplication) {
  QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);
  const plist::Dictionary info{{"receiver", "sim:receiver:0"}, {"hopline", plist::Dictionary{}}, {"devices", ""}};
  agentAnalytics.deviceArrived("tavrin", 0x2A, 0, 0, {}, info);
  agentAnalytics.deviceArrived("bluetooth", 0x2A, 0, 0, "kestrin", info);
  agentAnalytics.deviceArrived("tethered", 0x2A, 0, 0, {}, {});
  agentAnalytics.deviceDeparted("tavrin", 0x2A, 0, {});
  agentAnalytics.deviceDeparted("bluetooth", 0x2A, 0, "ble");
  agentAnalytics.deviceDeparted("tethered", 0x2A, 0, {});
  agentAnalytics.deviceArrived("carrier pigeon", 0x2A, 0, 0, {}, {});
  agentAnalytics.gatherUserPrivileges(2, false);
  agentAnalytics.fileVaultNotificationDisplayedUrlForProductUnitId("Show", "", 0x2A, 0);
  std::vector<std::string> statuses;
  for (const plist::Dictionary& event : analytics->events)
    statuses.push_back(event.getString("evname") + " " + event.getString("evstatus"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"arrival tavrin", "arrival kestrin", "arrival usb", "departure tavrin",
                                                "departure ble", "departure usb",
                                                "user_privileges administrator", "filevault_notification "}));
  EXPECT_EQ(analytics->events[0].getDict("extra")->getString("receiver"), "sim:receiver:0");
}

TEST_F(AgentAnalyticsServices, TheOptInNotificationsReachTheCollectors) {
  QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);
  std::vector<std::string> seen;
  auto observer = featureServices->observeAnalyticsEnabled(
      [&](bool on) { seen.push_back(std::string("will ") + (on ? "on" : "off")); },
      [&](bool on) { seen.push_back(std::string("did ") + (on ? "on" : "off")); });
  analytics->onUserOptedIn(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"will off", "did off"}));
}

// Two agents in one process: the opt-in switches and the profile context of one agent's
// analytics are those of the feature services it was made with, never those of another's.
TEST_F(AgentAnalyticsServices, OptInAndProfileStayWithTheFeatureServicesTheAnalyticsWereMadeWith) {
  QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);
  AgentFeatureServices otherServices(loop, userDefaults, std::make_shared<QBAccessibilityPermission>(loop),
                                     agent_testing::noTranslations(), *analytics,
                                     std::make_shared<PluginHost>());
  std::vector<std::string> seen;
  auto mine = featureServices->observeAnalyticsEnabled([&](bool) { seen.push_back("mine will"); },
                                                       [&](bool) { seen.push_back("mine did"); });
  auto others = otherServices.observeAnalyticsEnabled([&](bool) { seen.push_back("other's will"); },
                                                      [&](bool) { seen.push_back("other's did"); });
  auto profile = featureServices->setApplicationProfileDelegate(
      [] { return std::optional<plist::Dictionary>(plist::Dictionary{{"app_name", "Editor"}}); });
  // Set after this agent's: a delegate shared by the process would answer instead.
  auto otherProfile = otherServices.setApplicationProfileDelegate(
      [] { return std::optional<plist::Dictionary>(plist::Dictionary{{"app_name", "Other"}}); });

  using Report = QBFeatureServices::VantorAnalyticsEvent;
  featureServices->vantorEventTriggeredForUnit(Report{1, 0, 1, 0, 0, 0}, 9);
  featureServices->vantorEventTriggeredForUnit(Report{2, 1, 1, -3, 0, 0}, 9);
  featureServices->vantorEventTriggeredForUnit(Report{3, 3, 1, 2, 0, 0}, 9);
  ASSERT_EQ(analytics->events.size(), 3u);
  ASSERT_TRUE(analytics->events[1].get("extra"));
  EXPECT_EQ(*analytics->events[1].get("extra"), plist::Value(plist::Dictionary{{"app_name", "Editor"}}));
  analytics->onUserOptedIn(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"mine will", "mine did"}));
  // The other services' own delegate answers for them alone.
  EXPECT_EQ(otherServices.applicationProfileDictionaryForAnalytics(), (plist::Dictionary{{"app_name", "Other"}}));
}

TEST_F(AgentAnalyticsServices, CollectorsKeepTheirCountsInTheUsageCacheAndSendThemToTheAnalytics) {
  useUsageCache("agent-usage-cache.plist");
  const std::filesystem::path& file = usageFile;
  {
    QBFeatureServices& services = *featureServices;
    const plist::Dictionary thumb{{"up", 3}};
    const plist::Dictionary travel{{"dpi_value", 1000}, {"distance", 20}};
    services.saveWheelDataForDevice(QBFeatureServices::Wheel::Thumb, thumb, 0x24082);
    services.saveMouseMovementWithDictionaryForDevice(travel, 0x24082);
    EXPECT_EQ(services.wheelDictionaryForDevice(QBFeatureServices::Wheel::Thumb, 0x24082), thumb);
    EXPECT_EQ(services.wheelDictionaryForDevice(QBFeatureServices::Wheel::Scroll, 0x24082), std::nullopt);
    corv::QBAnalyticEventCache restarted(file);
    EXPECT_EQ(restarted.dictionaryForDeviceKey(0x24082, "ThumbWheel Events"), plist::Value(thumb));
    EXPECT_EQ(restarted.dictionaryForDeviceKey(0x24082, "MouseMovement Events"), plist::Value(travel));

    services.mouseTravelFeatureForDeviceUnitDictionary(0x24082, 0, travel);
    services.mouseThumbWheelUsageForDeviceUnitAppNameDictionary(0x24082, 0, "editor", thumb);
    EXPECT_EQ(names(), (std::vector<std::string>{"mouse_travel", "mouse_thumbwheel_usage"}));
    services.removeWheelDataForDevice(QBFeatureServices::Wheel::Thumb, 0x24082);
    services.removeMouseMovementDataForDevice(0x24082);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(AgentAnalyticsServices, ClicksOfAnAnalyticsMouseAreCountedCachedAndSent) {
  ASSERT_NO_FATAL_FAILURE(optIn());
  corv::QBAnalyticEventCache& cache = useUsageCache("agent-click-cache.plist");
  {
    ClickCounter counter(*featureServices, 0x4091, 7, loop);
    ASSERT_TRUE(counter.analytics().gathering());
    counter.analytics().handleClickWithControlIdTaskidAppName(0x53, 0x38, "/usr/bin/editor");
    counter.analytics().handleClickWithControlIdTaskidAppName(0x53, 0x38, "/usr/bin/editor");
    loop.runUntilIdle();
    const std::optional<plist::Value> cached = cache.dictionaryForDeviceKey(0x4091, "MouseClick Events");
    ASSERT_TRUE(cached && cached->isArray());
    EXPECT_EQ(cached->size(), 1u);
    counter.analytics().sendAnalytics(true);
    ASSERT_EQ(analytics->events.size(), 1u);
    const plist::Dictionary& event = analytics->events[0];
    EXPECT_EQ(event.getString("evname"), "mouse_button_click");
    EXPECT_EQ(event.getInteger("evdata"), 0x53);
    EXPECT_EQ(event.getString("evstatus"), "editor");
    EXPECT_EQ(event.getString("evdata2"), corv::QBAnalytics::udidWithProductIdUnitId(0x4091, 7));
    EXPECT_EQ(event.getDict("extra")->getInteger("clicks"), 2);
  }
}

TEST_F(AgentAnalyticsServices, OptingOutStopsTheClickCounterAndDropsItsSection) {
  ASSERT_NO_FATAL_FAILURE(optIn());
  corv::QBAnalyticEventCache& cache = useUsageCache("agent-click-optout.plist");
  {
    ClickCounter counter(*featureServices, 0x4091, 7, loop);
    counter.analytics().handleClickWithControlIdTaskidAppName(0x52, std::nullopt, "");
    loop.runUntilIdle();
    ASSERT_TRUE(cache.dictionaryForDeviceKey(0x4091, "MouseClick Events"));
    QBAgentAnalytics agentAnalytics(*analytics, frontApplication, *featureServices);  // the opt-in notifications reach the counter
    analytics->onUserOptedIn(false);
    EXPECT_FALSE(counter.analytics().gathering());
    EXPECT_FALSE(cache.dictionaryForDeviceKey(0x4091, "MouseClick Events"));
    EXPECT_FALSE(std::filesystem::exists(usageFile));
  }
}

}  // namespace
}  // namespace agent
