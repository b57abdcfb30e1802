// The application's launch and termination sequences, session, sleep and power events, and
// the update-check schedule, over recording neighbours and a fake clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/tests/AgentRig.h"

namespace agent::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

bool contains(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

size_t indexOf(const std::vector<std::string>& list, const std::string& entry) {
  return size_t(std::find(list.begin(), list.end(), entry) - list.begin());
}

TEST(AgentLaunch, InstallsTheServerBeforeAnnouncingStartAndIsUpAndRunningLast) {
  AgentRig rig;
  rig.launch();
  const auto& j = *rig.journal;
  EXPECT_TRUE(rig.delegate->isStarted());
  EXPECT_EQ(rig.installs, 1);
  ASSERT_LT(indexOf(j, "server.install"), j.size());
  EXPECT_LT(indexOf(j, "plugins.init"), indexOf(j, "hid.startObserver"));
  EXPECT_LT(indexOf(j, "hid.startObserver"), indexOf(j, "server.install"));
  EXPECT_LT(indexOf(j, "server.install"), indexOf(j, std::string("post ") + kNotificationDaemonLaunched));
  EXPECT_LT(indexOf(j, std::string("post ") + kNotificationDaemonLaunched), indexOf(j, "upAndRunning"));
  EXPECT_EQ(rig.upAndRunning, 1);
  EXPECT_TRUE(contains(j, "fileVault.setState 1"));
  EXPECT_TRUE(rig.sessionEvents.started());
}

// A receiver flag left set by a run that ended with the receiver in is cleared at launch,
// under the keys the device manager writes and the settings window reads.
TEST(AgentLaunch, ResetsTheReceiverConnectedFlagsTheDeviceManagerKeeps) {
  AgentRig rig;
  rig.settings->updateGlobalSettingsPostNotification(
      plist::Dictionary{{"sarnikReceiverConnected", true}, {"pellowUnifiedReceiverConnected", true}}, false);
  rig.launch();
  const plist::Dictionary global = rig.settings->accessGlobalSettings();
  for (const char* key : {"sarnikReceiverConnected", "pellowUnifiedReceiverConnected"}) {
    SCOPED_TRACE(key);
    const plist::Value* flag = global.get(key);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->asBool(), false);
  }
  EXPECT_EQ(global.get("SarnikReceiverConnected"), nullptr);
  EXPECT_EQ(global.get("PellowUnifiedReceiverConnected"), nullptr);
}

TEST(AgentTermination, RunsItsStepsInOrderAndDrainsTheSettingsWrites) {
  AgentRig rig;
  rig.crossComputer().hostId = true;
  rig.launch();
  rig.api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"lowBatteryOsd", false}});
  rig.journal->clear();
  rig.delegate->applicationWillTerminate();
  EXPECT_THAT(*rig.journal, ElementsAreArray(std::vector<std::string>{
                                "actions.verifyandUnmute",
                                "fileVault.deInit",
                                "plugins.stop force",
                                "plugins.uninit",
                                "analytics.onAppQuit",
                                "analytics.closeAnalytics",
                                "paste.prohibit",
                                "paste.terminateAll",
                                "mouseMonitor.unload",
                                "post com.corvane.manager.daemon.device_notification 5",
                                "post com.corvane.manager.daemon.stopped",
                                "theatre.applicationWillTerminate",
                                "hid.stopObserver",
                                "notices.suspend",
                                "hid.removeHIDNubs",
                                "notices.flush",
                                "notices.resume",
                                "devices.detach",
                                "library.shutdown",
                                "travex.sessionDidResignActive",
                                "post Brivel_Uninstall",
                            }));
  EXPECT_FALSE(rig.delegate->isStarted());
  EXPECT_EQ(rig.sessionEvents.stops(), 1);
  // The write queued before termination is on disk when the sequence ends.
  auto onDisk = QBSettingsManager::loadPesistentDictionary(rig.settings->_build_full_file_path(0xFFFF));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->getBool("lowBatteryOsd", true), false);
}

TEST(AgentTermination, TheStopNotificationCarriesTheAgentStoppingEnvelope) {
  AgentRig rig;
  rig.launch();
  rig.notifications.clearPosted();
  rig.delegate->applicationWillTerminate();
  const auto posted = rig.notifications.posted();
  ASSERT_GE(posted.size(), 3u);
  EXPECT_EQ(posted[0].name, kNotificationDeviceNotification);
  EXPECT_EQ(posted[0].userInfo, (plist::Dictionary{{"notificationType", 5},
                                                   {"productId", 0xFFFF},
                                                   {"unitId", 0xFFFF},
                                                   {"extendedModelId", 0},
                                                   {"velmoraSupport", false}}));
  EXPECT_EQ(posted[1].name, kNotificationDaemonStopped);
  EXPECT_EQ(posted.back().name, kNotificationBrivelUninstall);
}

TEST(AgentTermination, WithoutALaunchSkipsTheServerAndLegacyStepsButStillShutsTheLibraryDown) {
  AgentRig rig;
  rig.delegate->applicationWillTerminate();
  const auto& j = *rig.journal;
  EXPECT_FALSE(contains(j, "post com.corvane.manager.daemon.device_notification 5"));
  EXPECT_FALSE(contains(j, "hid.stopObserver"));
  EXPECT_TRUE(contains(j, "library.shutdown"));
  EXPECT_EQ(j.back(), "post Brivel_Uninstall");
}

TEST(AgentTermination, AnAnalyticsFailureIsLoggedAndTheSequenceGoesOn) {
  AgentRig rig;
  rig.analytics().throwOnClose = true;
  rig.launch();
  EXPECT_NO_THROW(rig.delegate->applicationWillTerminate());
  EXPECT_EQ(rig.journal->back(), "post Brivel_Uninstall");
}

TEST(AgentPower, PowerOffSkipsTheUnmuteAndRecordsTheRestart) {
  AgentRig rig;
  rig.launch();
  rig.sessionEvents.prepareForShutdown(true);
  rig.loop.runUntilIdle();
  EXPECT_TRUE(rig.delegate->systemPoweringOff());
  EXPECT_TRUE(rig.api->systemHasRestarted());
  rig.journal->clear();
  rig.delegate->applicationWillTerminate();
  EXPECT_FALSE(contains(*rig.journal, "actions.verifyandUnmute"));
}

TEST(AgentPower, SleepReachesTheLegacyRegistryAndTheFeaturesAndWakeTheRegistry) {
  AgentRig rig;
  rig.launch();
  rig.journal->clear();
  rig.sessionEvents.prepareForSleep(true);
  rig.sessionEvents.prepareForSleep(false);
  rig.loop.runUntilIdle();
  EXPECT_THAT(*rig.journal, ElementsAre("hid.sleep", "features.willSleep", "hid.wake"));
  EXPECT_TRUE(rig.delegate->isStarted());
}

TEST(AgentSession, ResigningStopsThePluginHostLegacyPathAndUpdatesInOrder) {
  AgentRig rig;
  rig.launch();
  ASSERT_TRUE(rig.delegate->updateCheckScheduled());
  rig.journal->clear();
  rig.sessionEvents.sessionActive(false);
  rig.loop.runUntilIdle();
  EXPECT_THAT(*rig.journal, ElementsAre("plugins.stop force", "notices.suspend", "hid.stopObserver",
                                        "hid.removeHIDNubs", "notices.flush", "notices.resume",
                                        "notices.capsLockMenuOff", "devices.setActive false",
                                        "updates.abortCurrentOperation"));
  EXPECT_FALSE(rig.delegate->updateCheckScheduled());
  EXPECT_TRUE(rig.delegate->deviceArrivalGateOpen());
}

// Held keys and buttons are let go when the session locks, when the computer goes to sleep
// and when the session resigns; unlocking and waking release nothing, and a locked session
// keeps its devices and plug-ins.
TEST(AgentSession, LockingSleepingOrResigningReleasesHeldInput) {
  AgentRig rig;
  rig.launch();
  rig.journal->clear();
  rig.sessionEvents.sessionLocked(true);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.heldInputReleases, 1);
  EXPECT_TRUE(rig.journal->empty()) << ::testing::PrintToString(*rig.journal);
  const struct {
    const char* event;
    std::function<void()> send;
    int releases;
  } steps[] = {
      {"unlock", [&] { rig.sessionEvents.sessionLocked(false); }, 1},
      {"sleep", [&] { rig.sessionEvents.prepareForSleep(true); }, 2},
      {"wake", [&] { rig.sessionEvents.prepareForSleep(false); }, 2},
      {"resign", [&] { rig.sessionEvents.sessionActive(false); }, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event);
    step.send();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.heldInputReleases, step.releases);
  }
}

TEST(AgentSession, TheLegacyPathComesBackOnceOneSecondAfterTheLastActivation) {
  AgentRig rig;
  rig.launch();
  rig.journal->clear();
  rig.sessionEvents.sessionActive(true);
  rig.loop.runUntilIdle();
  rig.loop.advance(600ms);
  rig.sessionEvents.sessionActive(false);
  rig.sessionEvents.sessionActive(true);
  rig.loop.runUntilIdle();
  rig.loop.advance(900ms);
  EXPECT_FALSE(contains(*rig.journal, "hid.startObserver"));
  rig.loop.advance(100ms);
  EXPECT_EQ(std::count(rig.journal->begin(), rig.journal->end(), "hid.startObserver"), 1);
  EXPECT_EQ(std::count(rig.journal->begin(), rig.journal->end(), "devices.setActive true"), 2);
  // Becoming active again does not reschedule the automatic update check.
  EXPECT_FALSE(rig.delegate->updateCheckScheduled());
}

TEST(AgentUpdates, FirstCheckDelayComesFromTheUserDefaults) {
  struct Case {
    std::optional<std::int64_t> minutes;
    std::chrono::minutes expected;
  };
  for (const Case& c : {Case{1, 1min}, Case{0, 10min}, Case{std::nullopt, 10min}}) {
    AgentRig rig;
    if (c.minutes) rig.userDefaults->set("com.corvane.tarsel.updatesCheckDelay", *c.minutes);
    rig.launch();
    ASSERT_TRUE(rig.delegate->updateCheckScheduled());
    EXPECT_EQ(rig.delegate->scheduledUpdateDelay(), c.expected);
  }
}

TEST(AgentUpdates, TheScheduledCheckRunsFirmwareThenSoftwareAndRepeatsWeekly) {
  AgentRig rig;
  rig.launch();
  EXPECT_FALSE(rig.delegate->deviceArrivalGateOpen());
  rig.journal->clear();
  rig.loop.advance(10min);
  EXPECT_TRUE(rig.delegate->deviceArrivalGateOpen());
  EXPECT_TRUE(contains(*rig.journal, "updates.enqueueCorvMgrPackageRequest"));
  EXPECT_TRUE(contains(*rig.journal, "updates.download Ambrel automatic"));
  EXPECT_EQ(rig.delegate->scheduledUpdateDelay(), std::chrono::minutes(10080));
}

TEST(AgentUpdates, PendingPackagesSuppressTheFirstSchedule) {
  AgentRig rig;
  rig.updates().pending = true;
  rig.launch();
  EXPECT_FALSE(rig.delegate->updateCheckScheduled());
  EXPECT_TRUE(contains(*rig.journal, "updates.notifyPendingUpdates"));
}

TEST(AgentUpdates, TurningAutomaticUpdatesOffCancelsTheScheduledCheck) {
  AgentRig rig;
  rig.launch();
  ASSERT_TRUE(rig.delegate->updateCheckScheduled());
  auto global = rig.api->getDeviceSettingsUnitId(0xFFFF, 0xFFFF);
  global.set("automaticCheckUpdates", false);
  rig.api->setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, global);
  rig.loop.runUntilIdle();
  EXPECT_FALSE(rig.delegate->updateCheckScheduled());
}

TEST(AgentUpdates, UpdaterResultsAreRoutedByMessageAndProduct) {
  AgentRig rig;
  rig.launch();
  rig.journal->clear();
  ASSERT_TRUE(rig.updates().resultHandler) << "the agent takes its updaters' results while it runs";
  auto result = [&](std::int64_t message, std::int64_t code, const char* product, std::int64_t exitCode = 0) {
    rig.updates().resultHandler(plist::Dictionary{{"message_id", message},
                                                  {"context_id", 7},
                                                  {"ipc_result", code},
                                                  {"exit_code", exitCode},
                                                  {"product_name", product}});
  };
  result(0, 1, "npidevices");  // a data package: action 5
  result(2, 3, "corvmgr");     // download and install: action 3
  result(5, 17, "firstrun");   // no action, but the first-run check is recorded
  // An install refused as not newer: the updater's reason goes with the failure.
  result(1, 4, "VexaFirmware", 12);
  // An exit code beyond 16 bits reaches the record as the largest one.
  result(1, 4, "VexaFirmware", 70000);
  EXPECT_THAT(*rig.journal, ::testing::IsSupersetOf({"updates.processUpdateResult 5 7 1",
                                                     "updates.processUpdateResult 3 7 3",
                                                     "updates.processUpdateResult 2 7 4 error 12",
                                                     "updates.processUpdateResult 2 7 4 error 65535"}));
  auto global = rig.settings->accessGlobalSettings();
  EXPECT_TRUE(global.getBool("firstRunRequestSent"));
  EXPECT_EQ(global.getString("firstRunRequestSentVersion"), "10.26");
  rig.delegate->applicationWillTerminate();
  EXPECT_FALSE(rig.updates().resultHandler) << "a terminated agent takes no result";
}

// A result on the bus counts from no process: the bus names at most a process of the
// same user, and an updater that ended at once is gone before it is looked up. The
// updater's own results come through the channel the agent handed it.
TEST(AgentUpdates, ResultsOnTheBusAreTakenFromNoProcess) {
  struct Case {
    const char* what;
    std::optional<pid_t> sender;
    const char* logged;
  };
  for (const Case& c : {Case{"a process of the user, or the updater itself", 4243, "(sender process 4243)"},
                        Case{"a sender the bus did not name", std::nullopt, "(sender process unknown)"}}) {
    SCOPED_TRACE(c.what);
    AgentRig rig;
    rig.launch();
    rig.journal->clear();
    std::vector<std::string> lines;
    setAgentLogSink([&](const std::string&, int, const std::string& line) { lines.push_back(line); });
    rig.delegate->corvaneUpdateNotification(ipc::Notification{
        kNotificationUpdater, {},
        plist::Dictionary{{"message_id", 0}, {"context_id", 1}, {"ipc_result", 17}, {"product_name", "firstrun"}},
        c.sender});
    setAgentLogSink({});
    EXPECT_TRUE(rig.journal->empty());
    EXPECT_FALSE(rig.settings->accessGlobalSettings().getBool("firstRunRequestSent"));
    EXPECT_THAT(lines, ::testing::Contains(
                           ::testing::AllOf(::testing::HasSubstr("not taken"), ::testing::HasSubstr(c.logged))));
  }
}

TEST(AgentLaunch, HostIdHandOverFollowsTheUnderscoreAndLengthRules) {
  struct Case {
    std::string hostId;
    std::optional<std::string> expected;
  };
  const std::string h32(32, 'a');
  for (const Case& c : {Case{"abc_def_g", "abc"}, Case{"_abc", ""}, Case{h32, h32}, Case{std::string(31, 'a'), {}},
                        Case{"", {}}})
    EXPECT_EQ(YMApplicationDelegate::hostIdForUpdater(c.hostId), c.expected) << c.hostId;
}

TEST(AgentLaunch, TheGestureLogLevelComesFromTheTrackpadDefault) {
  EXPECT_EQ(YMApplicationDelegate::gestureLogLevel(12), 2);
  EXPECT_EQ(YMApplicationDelegate::gestureLogLevel(0), 3);  // also what an absent default reads as
  EXPECT_EQ(YMApplicationDelegate::gestureLogLevel(14), 4);
}

TEST(AgentLaunch, ALogViewersRequestsReachTheLogInstances) {
  AgentRig rig;
  rig.launch();
  rig.journal->clear();
  rig.notifications.post(kNotificationXlogRequest, {}, plist::Dictionary{{"Command", "RequestTags"}});
  rig.notifications.post(kNotificationXlogRequest, {},
                         plist::Dictionary{{"Command", "IncludeTags"}, {"TagName", "DeviceManager"}});
  rig.notifications.post(kNotificationXlogRequest, {}, plist::Dictionary{{"Command", "Other"}});
  rig.loop.runUntilIdle();
  EXPECT_THAT(*rig.journal, ::testing::IsSupersetOf({"xlog.announceTags", "xlog.includeTags DeviceManager"}));
  EXPECT_EQ(std::count_if(rig.journal->begin(), rig.journal->end(),
                          [](const std::string& e) { return e.rfind("xlog.", 0) == 0; }),
            2);
}

TEST(AgentLaunch, AStopRequestAsksTheApplicationToTerminate) {
  AgentRig rig;
  rig.launch();
  rig.notifications.post(kNotificationRequestDaemonStop);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.terminateRequests, 1);
}

TEST(AgentNotices, TheSignInNoticeIsShownOnceAndItsActionOpensTheSettingsWindow) {
  AgentRig rig;
  rig.launch();
  rig.notifications.post(kNotificationSSOShowUserNotification);
  rig.loop.runUntilIdle();
  auto shown = rig.userNotices.delivered();
  ASSERT_EQ(shown.size(), 1u);
  const auto& info = shown[0].second.userInfo;
  EXPECT_EQ(info.getString("NotificationSender"), "com.corvane.brivel.daemon.user.notification");
  EXPECT_EQ(info.getString("NotificationName"), "SSOLoginRequiredNotification");
  EXPECT_TRUE(rig.settings->accessGlobalSettings().getBool("SSOLoginNotificationPresented"));

  // Asked again: the setting says it was presented.
  rig.notifications.post(kNotificationSSOShowUserNotification);
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.userNotices.deliveries(), 1);

  rig.userNotices.click(shown[0].first, desktop::kActivationContentsClicked);
  EXPECT_TRUE(rig.settingsWindowLaunches.empty());
  rig.userNotices.click(shown[0].first, desktop::kActivationActionButtonClicked);
  EXPECT_THAT(rig.settingsWindowLaunches, ElementsAre(std::vector<std::string>{"--loginView"}));
}

TEST(AgentNotices, ANoticeOfAnotherRunOfTheAgentIsIgnoredWhenClicked) {
  AgentRig rig;
  desktop::UserNotice old;
  old.userInfo = plist::Dictionary{{"NotificationSender", "com.corvane.brivel.daemon.user.notification"},
                                   {"NotificationName", "SSOLoginRequiredNotification"},
                                   {"YMApplicationDelegate", rig.delegate->noticeSenderId() + 1}};
  const auto id = rig.userNotices.deliver(old);
  rig.userNotices.click(id, desktop::kActivationActionButtonClicked);
  EXPECT_TRUE(rig.settingsWindowLaunches.empty());
}

TEST(AgentNotices, TheRestartNoticeIsShownOncePerRunEvenAfterItWasWithdrawn) {
  AgentRig rig;
  rig.delegate->showRestartRequiredNotification();
  ASSERT_EQ(rig.userNotices.delivered().size(), 1u);
  rig.delegate->removeRestartRequiredNotification();
  EXPECT_TRUE(rig.userNotices.delivered().empty());
  EXPECT_TRUE(rig.api->systemHasRestarted());
  rig.delegate->showRestartRequiredNotification();
  EXPECT_EQ(rig.userNotices.deliveries(), 1);
  EXPECT_TRUE(rig.delegate->wasSystemRestartNotificationPresented());
}

TEST(AgentNotices, ALegacyDeviceWithoutItsDriverTellsOncePerRunThatTheDriverHostIsNotRunning) {
  AgentRig rig;
  struct Case {
    std::uint32_t pid;
    bool driverMissing;
    int deliveries;
  } cases[] = {
      {0xB010, false, 0},  // served: nothing to say
      {0x4082, true, 0},   // not a legacy product
      {0xB010, true, 1},
      {0xB317, true, 1},   // once per run
  };
  for (const auto& c : cases) {
    rig.api->maybeShowRestartRequiredNotificationDriverMissing(c.pid, c.driverMissing);
    EXPECT_EQ(rig.userNotices.deliveries(), c.deliveries) << std::hex << c.pid << " " << c.driverMissing;
  }
  const auto shown = rig.userNotices.delivered();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].second.title, "Driver host not running");
  EXPECT_EQ(shown[0].second.userInfo.getString("NotificationName"), "showDriverHostNotRunningNotification");
  EXPECT_TRUE(rig.delegate->wasDriverHostNotificationPresented());
}

std::string localTimeText(double secondsSince1970) {
  std::time_t t = std::time_t(secondsSince1970);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

TEST(ComputerIdentity, IsTheKeyedMachineIdKeptOnceFound) {
  AgentRig rig;
  const auto missing = rig.folder / "missing-id";
  const auto file = rig.folder / "machine-id";
  // Rebuild the delegate over files of the test's own.
  YMApplicationDelegate::Context c(rig.loop, rig.notifications, *rig.settings, *rig.userDefaults, rig.devices,
                                   rig.sessionEvents, rig.userNotices, rig.neighbours);
  c.machineIdFiles = {missing, file};
  rig.delegate.reset();
  rig.delegate = std::make_unique<YMApplicationDelegate>(c, *rig.api);
  EXPECT_EQ(rig.delegate->uniqueIdentifierForComputer(), std::nullopt);  // nothing yet: asked again later
  std::ofstream(file) << "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
  // "systemd-id128 machine-id --app-specific=<the suite's id>" on a machine with this id.
  const auto id = rig.delegate->uniqueIdentifierForComputer();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->size(), 32u);
  EXPECT_EQ(*id, "b58c33863e6140b2b32cb7a9405ecae0");
  std::filesystem::remove(file);
  EXPECT_EQ(rig.delegate->uniqueIdentifierForComputer(), id);  // kept
}

TEST(LoggingSession, ASessionStartedMoreThanADayAgoEndsAfterOneSecondAndIsTold) {
  AgentRig rig;
  rig.settings->updateGlobalSettingsPostNotification(
      plist::Dictionary{{"logCollectionEnabled", true}, {"logCollectionEnabledTime", localTimeText(rig.wallClock - 25 * 3600)}},
      false);
  rig.launch();  // a session still switched on is resumed
  ASSERT_TRUE(rig.delegate->loggingSessionRunning());
  EXPECT_EQ(rig.delegate->loggingSessionRemaining(), 1s);
  auto logSettings = QBSettingsManager::loadPesistentDictionary(rig.folder / "xlog/com.corvane.xlog.plist");
  ASSERT_TRUE(logSettings);
  for (const char* domain : {"com.corvane.tarsel", "com.corvane.vurov", "com.corvane.Varidivo",
                             "com.corvane.XLogPluginManager", "com.corvane.prefpane"}) {
    EXPECT_TRUE(logSettings->getBool(std::string(domain) + ".logging")) << domain;
    EXPECT_EQ(logSettings->getInteger(std::string(domain) + ".loggingOutput"), 4) << domain;
  }
  rig.notifications.clearPosted();
  rig.loop.advance(1s);
  rig.loop.runUntilIdle();
  EXPECT_FALSE(rig.delegate->loggingSessionRunning());
  auto global = rig.settings->accessGlobalSettings();
  EXPECT_FALSE(global.getBool("logCollectionEnabled", true));
  ASSERT_NE(global.get("logCollectionEnabledTime"), nullptr);  // emptied, not removed
  EXPECT_EQ(global.getString("logCollectionEnabledTime", "unset"), "");
  EXPECT_EQ(rig.libraryLogging, (std::vector<bool>{true, false}));
  bool told = false;
  for (const auto& n : rig.notifications.posted())
    if (n.userInfo.getInteger("notificationType") == 7 && n.userInfo.getInteger("extendedModelId") == 0xFFFF)
      told = n.userInfo.getDict("data")->getBool("logCollectionEnabled", true) == false;
  EXPECT_TRUE(told);
}

TEST(LoggingSession, AnUnparsableStartGivesAFullDayAndSwitchingOffStopsIt) {
  AgentRig rig;
  rig.launch();
  rig.settings->updateGlobalSettingsPostNotification(plist::Dictionary{{"logCollectionEnabledTime", "yesterday"}},
                                                     false);
  rig.api->enableLoggingWithOptions(true, 0);
  EXPECT_EQ(rig.delegate->loggingSessionRemaining(), 24h);
  rig.loop.advance(23h);
  EXPECT_TRUE(rig.delegate->loggingSessionRunning());
  rig.api->enableLoggingWithOptions(false, 0);
  EXPECT_FALSE(rig.delegate->loggingSessionRunning());
  auto logSettings = QBSettingsManager::loadPesistentDictionary(rig.folder / "xlog/com.corvane.xlog.plist");
  ASSERT_TRUE(logSettings);
  EXPECT_FALSE(logSettings->getBool("com.corvane.tarsel.logging", true));
  EXPECT_FALSE(logSettings->contains("com.corvane.prefpane.logging"));  // the settings window's is not touched
}

}  // namespace
}  // namespace agent::testing
