/*
 * Runs the uninstaller's sequence on a hand-driven clock with recording alerts, commands and
 * window, and checks what was shown, run and removed. A rig holds everything the delegate borrows;
 * a test adjusts its settings and answers, creates the delegate and then advances the loop past
 * the timers. Files are real but lie below a temporary root. The last test stands apart and checks
 * how build numbers are packed for comparison.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Mac/Uninstaller/UninstallerApplicationDelegate.h"
#include "Mac/Uninstaller/tests/UninstallerDoubles.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "generated/CorvTreePaths.h"

namespace setup {
namespace {

using namespace std::chrono_literals;
using testing::RecordingAlerts;
using testing::RecordingCommands;
using testing::RecordingPowerCycleWindow;
using testing::TempRoot;
using testing::readText;
using testing::writeText;
using A = UninstallerAlert;

struct UninstallerRig {
  TempRoot root;
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter notifications;
  RecordingAlerts alerts;
  RecordingCommands commands;
  RecordingPowerCycleWindow powerCycle;
  bool quit = false;
  // The delegate takes a copy when it is created, so a test must make its changes before that.
  UninstallerSettings settings;
  // Declared last and so destroyed first: its destructor still uses the notification center and
  // the timers of the loop above.
  std::unique_ptr<UninstallerApplicationDelegate> delegate;

  UninstallerRig() {
    settings.agentBinary = root / "usr/lib/corvane/CorvMgrDaemon";
    settings.driverPath = root / "usr/lib/corvane/CorvBrivelDriver";
    settings.uninstallHelper = "/usr/libexec/corvane/corvane-uninstall-helper";
    settings.userName = "made-up-user";
    settings.home = root / "home/made-up-user";
    settings.plugsetterTable = std::filesystem::path(CORV_SOURCE_DIR) / "packaging/files/plugsetter.json";
    // Each rig starts with the module in place, so its absence afterwards proves a removal. The
    // table must be readable here, since the optional is used unchecked.
    writeText(*settings.lightroomModule() / "Info.lua", "return {}\n");
  }
  void start(bool withPowerCycleWindow = true) {
    delegate = std::make_unique<UninstallerApplicationDelegate>(
        loop, notifications, settings, corv::BrandDomains{}, alerts, commands,
        withPowerCycleWindow ? &powerCycle : nullptr, [this] { quit = true; });
    delegate->applicationDidFinishLaunching();
    // The longest timer chain is 250 + 250 + 3000 + 100 = 3600 ms, and 4000 ms are advanced, so
    // the sequence is over on return unless the window is holding it.
    loop.advance(1s + UninstallerApplicationDelegate::kAnnouncementTime);
  }
};

// Each row gives the starting state and the user's and helper's answers, then the alerts, commands
// and module state that must follow. The dismissed authentication has the driver present, which
// shows that a failure never leads to the restart text.
TEST(UninstallerSequence, OutcomeTable) {
  struct Case {
    const char* name;
    bool installed;
    int confirmButton;
    int helperStatus;
    bool driver;
    std::vector<A> alerts;
    bool helperRan;
    bool lightroomRemoved;
  } cases[] = {
      {"not installed", false, 1, 0, false, {A::NotInstalled}, false, false},
      {"declined", true, 0, 0, false, {A::ConfirmUninstall}, false, false},
      {"helper error", true, 1, 1, false, {A::ConfirmUninstall, A::SomethingWentWrong}, true, false},
      {"authentication dismissed", true, 1, 126, true, {A::ConfirmUninstall, A::SomethingWentWrong}, true, false},
      {"success without driver", true, 1, 0, false, {A::ConfirmUninstall, A::SuccessfulNoReboot}, true, true},
      {"success with driver", true, 1, 0, true, {A::ConfirmUninstall, A::Successful}, true, true},
  };
  for (const Case& c : cases) {
    UninstallerRig rig;
    if (c.installed) writeText(rig.settings.agentBinary, "agent");
    if (c.driver) writeText(rig.settings.driverPath, "driver");
    rig.alerts.confirmButton = c.confirmButton;
    rig.commands.onRun = [&](const std::vector<std::string>& argv) {
      // The helper's status is returned for the pkexec call; the agent's stop gets 0.
      return argv[0] == "/usr/bin/pkexec" ? c.helperStatus : 0;
    };
    rig.start();
    EXPECT_EQ(rig.alerts.shown, c.alerts) << c.name;
    EXPECT_TRUE(rig.quit) << c.name;
    // Comparing the whole list also checks the order: the agent is stopped before the helper runs.
    // When the helper must not run, the agent must not be stopped either.
    if (c.helperRan) {
      const std::vector<std::vector<std::string>> expected = {
          {"/usr/bin/systemctl", "--user", "stop", "corvane-agent.service"},
          {"/usr/bin/pkexec", "/usr/libexec/corvane/corvane-uninstall-helper", "--user", "made-up-user", "--uninstall",
           "--context", "uninstall"}};
      EXPECT_EQ(rig.commands.calls, expected) << c.name;
    } else {
      EXPECT_TRUE(rig.commands.calls.empty()) << c.name;
    }
    EXPECT_EQ(!std::filesystem::exists(*rig.settings.lightroomModule()), c.lightroomRemoved) << c.name;
    // The window is prepared in the step before the question, so a declined run counts 1 as well;
    // just the run without an installed suite stays at 0.
    EXPECT_EQ(rig.powerCycle.prepared, c.installed ? 1 : 0) << c.name;
  }
}

// Once the user confirmed, the uninstallation is announced to the agent and to the analytics
// objects, which are given their time before the agent is stopped and the files go; a
// declined one announces nothing.
TEST(UninstallerSequence, AnnouncesTheUninstallationOnceConfirmedAndGivesItsObserversTime) {
  for (const int confirmButton : {1, 0}) {
    SCOPED_TRACE(confirmButton == 1 ? "confirmed" : "declined");
    UninstallerRig rig;
    writeText(rig.settings.agentBinary, "agent");
    rig.alerts.confirmButton = confirmButton;
    std::vector<std::string> journal;
    std::vector<ipc::ObserverId> observers;
    for (const char* name : {kUninstallStartedNotification, kAnalyticsUninstallStartedNotification})
      observers.push_back(rig.notifications.addObserver(
          name, rig.loop, [&journal, name](const ipc::Notification&) { journal.push_back(name); }));
    // Commands go into the same journal as the announcements, so one list shows their order
    // relative to each other.
    rig.commands.onRun = [&](const std::vector<std::string>& argv) {
      journal.push_back(argv[0]);
      return 0;
    };
    rig.delegate = std::make_unique<UninstallerApplicationDelegate>(rig.loop, rig.notifications, rig.settings,
                                                                    corv::BrandDomains{}, rig.alerts, rig.commands,
                                                                    nullptr, [&rig] { rig.quit = true; });
    rig.delegate->applicationDidFinishLaunching();
    // One second covers the two 250 ms steps and the announcements but not the 3000 ms after them;
    // the first command is due at 3500 ms.
    rig.loop.advance(1s);
    if (confirmButton == 0) {
      // Nothing in the journal means neither an announcement nor a command.
      EXPECT_EQ(journal, std::vector<std::string>{});
      EXPECT_TRUE(rig.quit);
      continue;
    }
    EXPECT_EQ(journal, (std::vector<std::string>{kUninstallStartedNotification, kAnalyticsUninstallStartedNotification}))
        << "announced, and the agent not yet stopped";
    // Brings the clock to 4000 ms, past the 3500 ms at which the agent is stopped and the helper
    // is run.
    rig.loop.advance(UninstallerApplicationDelegate::kAnnouncementTime);
    EXPECT_EQ(journal, (std::vector<std::string>{kUninstallStartedNotification, kAnalyticsUninstallStartedNotification,
                                                 "/usr/bin/systemctl", "/usr/bin/pkexec"}));
    EXPECT_TRUE(rig.quit);
    for (ipc::ObserverId observer : observers) rig.notifications.removeObserver(observer);
  }
}

// The module removed is the one the plug-in installer's table names below the home folder.
TEST(UninstallerSequence, RemovesTheLightroomModuleThePlugInTableNames) {
  UninstallerRig rig;
  // The rig's constructor has already written a module here. It serves as the one that must
  // survive once the table names another place.
  const std::filesystem::path shippedModule = *rig.settings.lightroomModule();
  std::string table = readText(rig.settings.plugsetterTable);
  const std::string shippedPlace = ".local/share/Adobe/Lightroom/Modules/CorvBrivelLr.lrplugin";
  // If the shipped path is no longer in the table, find() gives npos and replace() throws, so the
  // test fails instead of running with an unchanged table.
  table.replace(table.find(shippedPlace), shippedPlace.size(), "Made-up Modules/CorvBrivelLr.lrplugin");
  rig.settings.plugsetterTable = rig.root / "plugsetter.json";
  writeText(rig.settings.plugsetterTable, table);
  const std::filesystem::path named = rig.settings.home / "Made-up Modules/CorvBrivelLr.lrplugin";
  // Checked first, because the expectations below mean nothing if the settings do not follow the
  // changed table.
  ASSERT_EQ(*rig.settings.lightroomModule(), named);
  writeText(named / "Info.lua", "return {}\n");
  writeText(rig.settings.agentBinary, "agent");
  rig.alerts.confirmButton = 1;
  rig.commands.onRun = [](const std::vector<std::string>&) { return 0; };
  rig.start();
  EXPECT_FALSE(std::filesystem::exists(named));
  // The module at the shipped place stays, so the path must come from the table and not be built
  // into the uninstaller.
  EXPECT_TRUE(std::filesystem::exists(shippedModule / "Info.lua"));
}

// The window needs a driver that requires the power cycle and a count above 0. Each row after the
// first breaks one of these: a count of 0, no count, no notification, or a driver that does not
// require it.
TEST(UninstallerSequence, PowerCycleWindowOnlyWhenRequiredAndDevicesWereReported) {
  struct Case {
    const char* name;
    bool required;
    std::optional<int> reportedCount;  // nullopt: the notification comes without a count
    bool posted;
    bool windowShown;
  } cases[] = {
      {"required, two devices", true, 2, true, true},
      {"required, no devices", true, 0, true, false},
      {"required, no count", true, std::nullopt, true, false},
      {"required, nothing posted", true, 2, false, false},
      {"not required (this system's driver)", false, 2, true, false},
  };
  for (const Case& c : cases) {
    UninstallerRig rig;
    writeText(rig.settings.agentBinary, "agent");
    rig.commands.onRun = [&](const std::vector<std::string>& argv) {
      // The agent learns of the removal while the helper runs.
      if (argv[0] == "/usr/bin/pkexec" && c.posted) {
        plist::Dictionary info;
        // Without this entry the delegate leaves its count at 0, so the third row ends like the
        // second.
        if (c.reportedCount) info.set(kDextDeviceCountKey, *c.reportedCount);
        rig.notifications.post(kDaemonNeedsTimeNotification, "", info);
      }
      return 0;
    };
    // Built by hand instead of through start(), because the requirement has to be set before the
    // sequence reaches its check.
    rig.delegate = std::make_unique<UninstallerApplicationDelegate>(rig.loop, rig.notifications, rig.settings,
                                                                    corv::BrandDomains{}, rig.alerts, rig.commands,
                                                                    &rig.powerCycle, [&rig] { rig.quit = true; });
    rig.delegate->setPowerCycleRequired([&] { return c.required; });
    rig.delegate->applicationDidFinishLaunching();
    rig.loop.advance(1s + UninstallerApplicationDelegate::kAnnouncementTime);
    // A waiting callback is the sign that the window was asked to show. This must be an assertion,
    // since calling an empty function below would throw.
    ASSERT_EQ(static_cast<bool>(rig.powerCycle.pending), c.windowShown) << c.name;
    if (c.windowShown) {
      EXPECT_EQ(rig.alerts.shown, std::vector<A>{A::ConfirmUninstall}) << c.name << ": the result waits for the window";
      EXPECT_FALSE(rig.quit);
      // Plays the user's answer to the notice, which lets the outcome alert and the quit follow.
      rig.powerCycle.pending(0);
    }
    // The outcome is the same in all five rows; the window can delay it but not change it.
    EXPECT_EQ(rig.alerts.shown, (std::vector<A>{A::ConfirmUninstall, A::SuccessfulNoReboot})) << c.name;
    EXPECT_TRUE(rig.quit) << c.name;
  }
}

// A null window skips both its preparation and the grace period, and the success alert still
// appears.
TEST(UninstallerSequence, WithoutPowerCycleWindowTheResultFollowsAtOnce) {
  UninstallerRig rig;
  writeText(rig.settings.agentBinary, "agent");
  rig.start(false);
  EXPECT_EQ(rig.alerts.shown, (std::vector<A>{A::ConfirmUninstall, A::SuccessfulNoReboot}));
}

TEST(UninstallerSequence, AlertTextsCarryTheRegionalBrand) {
  UninstallerRig rig;
  // Never started: alertText() needs just the settings and the domains, so no timer or observer is
  // involved.
  UninstallerApplicationDelegate elsewhere(rig.loop, rig.notifications, rig.settings, corv::BrandDomains{}, rig.alerts,
                                           rig.commands, nullptr, [] {});
  AlertText confirm = elsewhere.alertText(A::ConfirmUninstall);
  EXPECT_TRUE(confirm.warning);
  EXPECT_EQ(confirm.buttons, (std::vector<std::string>{"Quit", "Uninstall"}));
  EXPECT_EQ(confirm.message, "Do you really want to uninstall Corvane Brivel from your system?");
  EXPECT_EQ(elsewhere.alertText(A::NotInstalled).message, "Corvane Brivel is not currently installed on your system.");
  EXPECT_EQ(elsewhere.alertText(A::NotInstalled).informativeText, "Uninstallation is not required.");
  // Just the alert for a removed driver carries the restart text; this pair tells the two success
  // alerts apart, whose messages are the same.
  EXPECT_NE(elsewhere.alertText(A::Successful).informativeText, "");
  EXPECT_EQ(elsewhere.alertText(A::SuccessfulNoReboot).informativeText, "");

  // The first delegate keeps its own copy of the settings, so the new locale needs a second one.
  rig.settings.locale = corv::Locale("ja_JP");
  UninstallerApplicationDelegate japan(rig.loop, rig.notifications, rig.settings, corv::BrandDomains{}, rig.alerts,
                                       rig.commands, nullptr, [] {});
  EXPECT_EQ(japan.alertText(A::SomethingWentWrong).message, "Sorry, Corvanu Brivel could not be uninstalled.");
}

// The packed value keeps the leading number from bit 48, the letter from bit 32 and the last
// number below, so plain integer comparison sorts builds. In 20E232 the letter E counts as 4.
TEST(UninstallerSequence, BuildNumbersPackInOrder) {
  const std::uint64_t older = SystemVersionUtil::decodeAppleBuildNumber("20D91");
  const std::uint64_t newer = SystemVersionUtil::decodeAppleBuildNumber("20E232");
  EXPECT_LT(older, newer);
  EXPECT_EQ(newer, (20ull << 48) | (4ull << 32) | 232u);
  // Comparing with 20, 4 and 0 asks for a 20E build or later: 20D91 falls below it because its
  // letter is lower, whatever its last number.
  EXPECT_LT(older, (20ull << 48) | (4ull << 32));
  EXPECT_GE(newer, (20ull << 48) | (4ull << 32));
  // An empty text gives 0, which sorts before both builds above.
  EXPECT_EQ(SystemVersionUtil::decodeAppleBuildNumber(""), 0u);
}

}  // namespace
}  // namespace setup
