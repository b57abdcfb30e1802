// The permissions window on the offscreen platform, with made-up grants, installer and
// foreground applications, on a manual loop and fake clock.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Mac/Common/Gui/WholeWordText.h"
#include "Mac/Daemon/permissions/tests/PermissionsRig.h"
#include "generated/CorvTreePaths.h"

namespace agent {
namespace {

using Controller = QBUserPermissionsWindowController;
using namespace std::chrono_literals;
using testing::kDriverHelp;
using testing::kHelp;
using testing::kHelpJapan;
using testing::PermissionsRig;

// One row of the table below: the grants and saved flags the controller starts from, then what a
// request must give back, show and record. The input monitoring grant has two columns because the
// controller compares the value saved at start with the current one, and the two can lead to
// different answers for the same current grant.
struct ChainCase {
  const char* name;
  bool accessibility;
  // What the rig reports while saveInputMonitoringState runs, and so the value the controller
  // keeps as its saved state.
  int inputMonitoringAtStart;
  // What the rig reports later, when the approvals are requested.
  int inputMonitoringNow;
  // Written to the user defaults under kDextApprovalRequestedKey; without it the driver extension
  // prompt does not come up.
  bool dextRequested;
  // Passed to rig.make. With the extension waiting for approval, the prompt is shown when this is
  // true and withheld when it is false.
  bool agentProcess;
  bool installerRunning;
  // What requestApprovalsIfNeeded gives.
  bool answer;
  // Checked against both showingWindow and the real visibility of the window, so the controller's
  // flag and the widget cannot drift apart unnoticed.
  bool shown;
  // Rows that show nothing hold 0 here, and the loop does not compare it for them.
  int prompt;  // when shown
  // Compared in every row, shown or not: it records how far the chain of checks got, not whether a
  // prompt is up. With everything granted it still ends at the driver extension.
  int promptState;
};

// The request checks accessibility first, then input monitoring, then the driver extension, and
// stops at the first one that is missing. The answer is no when accessibility is missing and yes
// when a later prompt is put up, so it cannot be read as "a window was shown".
TEST(UserPermissionsWindow, GrantsInstallerAndSavedStateChooseThePromptTheAnswerAndTheState) {
  constexpr int G = Controller::kInputMonitoringGranted, D = Controller::kInputMonitoringDenied,
                U = Controller::kInputMonitoringUnknown;
  // The rows differ from a neighbour in few inputs, so that a failing name points at the input
  // that matters. Denied now, for instance, brings the prompt after denied or unknown at start,
  // but not after granted at start; the state is input monitoring in all three.
  const ChainCase cases[] = {
      {"accessibility missing: its prompt, answer no", false, G, G, false, true, false, false, true,
       Controller::kPromptAccessibility, Controller::kPromptStateAccessibility},
      {"accessibility missing, installer running", false, G, G, false, true, true, false, false, 0,
       Controller::kPromptStateNone},
      {"input monitoring denied at start and now", true, D, D, false, true, false, true, true,
       Controller::kPromptInputMonitoring, Controller::kPromptStateInputMonitoring},
      {"input monitoring unknown at start, denied now", true, U, D, false, true, false, true, true,
       Controller::kPromptInputMonitoring, Controller::kPromptStateInputMonitoring},
      {"input monitoring granted at start, denied now", true, G, D, false, true, false, false, false, 0,
       Controller::kPromptStateInputMonitoring},
      {"input monitoring unknown now", true, U, U, false, true, false, false, false, 0,
       Controller::kPromptStateInputMonitoring},
      {"input monitoring denied, installer running", true, D, D, false, true, true, false, false, 0,
       Controller::kPromptStateInputMonitoring},
      {"driver extension waits for approval", true, G, G, true, true, false, true, true,
       Controller::kPromptDriverExtension, Controller::kPromptStateDriverExtension},
      {"driver extension outside the agent", true, G, G, true, false, false, false, false, 0,
       Controller::kPromptStateDriverExtension},
      {"everything granted", true, G, G, false, true, false, false, false, 0,
       Controller::kPromptStateDriverExtension},
  };
  for (const ChainCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, so that no saved default, timer or time of a last build from one row
    // reaches the next.
    PermissionsRig rig;
    rig.accessibility = row.accessibility;
    rig.inputMonitoring = row.inputMonitoringAtStart;
    rig.installerRunning = row.installerRunning;
    rig.userDefaults->set(Controller::kDextApprovalRequestedKey, row.dextRequested);
    Controller& controller = rig.make(row.agentProcess);
    // This has to run before the rig's grant is changed below. Saved afterwards, the row with
    // unknown at start and denied now would turn into the one denied both times, and the row
    // granted at start would show a prompt.
    controller.saveInputMonitoringState();
    EXPECT_EQ(controller.savedState(), row.inputMonitoringAtStart);
    rig.inputMonitoring = row.inputMonitoringNow;
    EXPECT_EQ(controller.requestApprovalsIfNeeded(), row.answer);
    EXPECT_EQ(controller.showingWindow(), row.shown);
    EXPECT_EQ(controller.window()->isVisible(), row.shown);
    EXPECT_EQ(controller.promptState(), row.promptState);
    // The wait can be compared with installerRunning directly because both rows with the installer
    // running also lack a grant. A row with the installer running and nothing to ask for would
    // need an expectation of its own.
    EXPECT_EQ(controller.installerWaitPending(), row.installerRunning);
    if (row.shown) {
      EXPECT_EQ(controller.prompt(), row.prompt);
      EXPECT_EQ(controller.windowLevel(), Controller::kModalPanelLevel);
      EXPECT_TRUE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
      EXPECT_TRUE(rig.observed());
      // A prompt is up: asking again does nothing.
      EXPECT_FALSE(controller.requestApprovalsIfNeeded());
    }
  }
}

// The return value tells whether accessibility is granted, not whether the prompt went up, so it
// is false at all three calls; the window tells them apart. The build at 0 s blocks the call at 29
// s, and the one at 30 s is let through, so the limit itself counts as late enough.
TEST(UserPermissionsWindow, APromptIsPutUpAgainOnlyThirtySecondsAfterItsLastBuild) {
  PermissionsRig rig;
  rig.accessibility = false;
  Controller& controller = rig.make();
  EXPECT_FALSE(controller.requestAccessibilityIfNeeded());
  EXPECT_TRUE(controller.showingWindow());
  controller.onCancel();
  EXPECT_FALSE(controller.window()->isVisible());
  rig.loop.advance(29s);
  EXPECT_FALSE(controller.requestAccessibilityIfNeeded());
  EXPECT_FALSE(controller.showingWindow());
  // The refused call at 29 s must not start the thirty seconds afresh, or this step to 30 s would
  // still find the prompt held back.
  rig.loop.advance(1s);
  EXPECT_FALSE(controller.requestAccessibilityIfNeeded());
  EXPECT_TRUE(controller.showingWindow());
  EXPECT_TRUE(controller.window()->isVisible());
}

// Time is counted from the first request at 0 s: retries fall at 6 s and 12 s with the installer
// running, the installer quits at 12 s, nothing shows at 17 s, and the retry at 18 s puts the
// prompt up. The quitting itself is not noticed before the next retry.
TEST(UserPermissionsWindow, WhileTheInstallerRunsTheRequestIsRetriedEverySixSecondsAndShownOnceItQuits) {
  PermissionsRig rig;
  rig.accessibility = false;
  rig.installerRunning = true;
  Controller& controller = rig.make();
  EXPECT_FALSE(controller.requestAccessibilityIfNeeded());
  EXPECT_FALSE(controller.showingWindow());
  rig.loop.advance(12s);  // two retries, the installer still running
  EXPECT_FALSE(controller.showingWindow());
  EXPECT_TRUE(controller.installerWaitPending());
  // Retries that set up a further timer without giving up the old one would leave more than one
  // here after two rounds.
  EXPECT_EQ(rig.loop.activeTimers(), 1u);
  rig.installerRunning = false;
  rig.loop.advance(5s);
  EXPECT_FALSE(controller.showingWindow());
  rig.loop.advance(1s);
  EXPECT_TRUE(controller.showingWindow());
  EXPECT_EQ(controller.prompt(), Controller::kPromptAccessibility);
  EXPECT_FALSE(controller.installerWaitPending());
}

// With the grant held the request answers true and shows nothing. The handler for a new grant runs
// when features are blocked waiting for it, and not on a plain check, so asking repeatedly while
// nobody waits has no side effect.
TEST(UserPermissionsWindow, AGrantFoundByTheAccessibilityRequestRunsTheWaitingFeatures) {
  PermissionsRig rig;
  Controller& controller = rig.make();
  EXPECT_TRUE(controller.requestAccessibilityIfNeeded());
  EXPECT_EQ(rig.grantsHandled, 0);  // nobody waits
  rig.blocked = true;
  EXPECT_TRUE(controller.requestAccessibilityIfNeeded());
  EXPECT_EQ(rig.grantsHandled, 1);
  EXPECT_FALSE(controller.showingWindow());
}

// OK moves the walk forward without waiting for the grant: accessibility stays missing in the rig
// throughout, yet the second prompt is input monitoring and not accessibility again. The driver
// extension was not requested here, so the second OK finds no further prompt and closes the
// window.
TEST(UserPermissionsWindow, OkWalksFromAccessibilityToInputMonitoringThenCloses) {
  PermissionsRig rig;
  rig.accessibility = false;
  rig.inputMonitoring = Controller::kInputMonitoringDenied;
  Controller& controller = rig.make();
  controller.saveInputMonitoringState();
  EXPECT_FALSE(controller.requestApprovalsIfNeeded());
  EXPECT_EQ(controller.prompt(), Controller::kPromptAccessibility);
  // Copied before the click, because the same label is filled again with the next prompt's title.
  const std::string accessibilityTitle = controller.messageText()->text().toStdString();
  controller.okButton()->click();
  // The window stays up with the next prompt of the walk.
  EXPECT_TRUE(controller.showingWindow());
  EXPECT_TRUE(controller.window()->isVisible());
  EXPECT_EQ(controller.prompt(), Controller::kPromptInputMonitoring);
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateInputMonitoring);
  EXPECT_NE(controller.messageText()->text().toStdString(), accessibilityTitle);
  EXPECT_TRUE(rig.observed());
  controller.okButton()->click();
  EXPECT_FALSE(controller.showingWindow());
  EXPECT_FALSE(controller.window()->isVisible());
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateNone);
  EXPECT_FALSE(rig.observed());
  // Both prompts open the same general help page, one launch for each OK.
  EXPECT_EQ(rig.opened(), (std::vector<std::string>{kHelp, kHelp}));
}

// With all three prompts due, Cancel steps through accessibility, input monitoring and driver
// extension, and the third Cancel closes the window.
TEST(UserPermissionsWindow, CancelWalksTheSameWayAndOpensNothing) {
  PermissionsRig rig;
  rig.accessibility = false;
  rig.inputMonitoring = Controller::kInputMonitoringUnknown;
  Controller& controller = rig.make();
  controller.saveInputMonitoringState();
  // Unknown when saved and denied now is one of the combinations that bring this prompt up; it
  // must change after the save and before the walk reaches input monitoring.
  rig.inputMonitoring = Controller::kInputMonitoringDenied;
  rig.userDefaults->set(Controller::kDextApprovalRequestedKey, true);
  controller.requestApprovalsIfNeeded();
  controller.cancelButton()->click();
  EXPECT_EQ(controller.prompt(), Controller::kPromptInputMonitoring);
  controller.cancelButton()->click();
  EXPECT_EQ(controller.prompt(), Controller::kPromptDriverExtension);
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateDriverExtension);
  EXPECT_TRUE(controller.window()->isVisible());
  controller.cancelButton()->click();
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateNone);
  EXPECT_FALSE(controller.window()->isVisible());
  // Checked after the whole walk, so a page opened by any of the three Cancel clicks would be seen
  // here.
  EXPECT_TRUE(rig.launcher.launches.empty());
}

TEST(UserPermissionsWindow, OkOnTheDriverExtensionPromptOpensItsOwnHelpPage) {
  PermissionsRig rig;
  rig.userDefaults->set(Controller::kDextApprovalRequestedKey, true);
  // The general help page has a Japanese variant; this country shows that the driver extension's
  // page is chosen by the prompt and not replaced by the regional one.
  rig.country = "JP";
  Controller& controller = rig.make();
  EXPECT_TRUE(controller.requestApprovalsIfNeeded());
  controller.okButton()->click();
  EXPECT_EQ(rig.opened(), std::vector<std::string>{kDriverHelp});
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateNone);
  EXPECT_FALSE(controller.window()->isVisible());
}

// OK would normally go on to input monitoring, which the installer now keeps back. The walk then
// ends with the window closed and no retry pending, unlike a fresh request during an installation,
// which keeps trying.
TEST(UserPermissionsWindow, OkDuringAnInstallerWaitCancelsTheRetry) {
  PermissionsRig rig;
  rig.accessibility = false;
  rig.inputMonitoring = Controller::kInputMonitoringDenied;
  Controller& controller = rig.make();
  controller.saveInputMonitoringState();
  controller.requestApprovalsIfNeeded();
  // Set after the first prompt is up, so that it is the step to the next prompt that meets the
  // installer.
  rig.installerRunning = true;
  controller.okButton()->click();
  EXPECT_FALSE(controller.installerWaitPending());
  EXPECT_FALSE(controller.window()->isVisible());
  rig.installerRunning = false;
  // Ten retry periods of six seconds with the installer gone: a timer left behind would have put a
  // prompt up by now.
  rig.loop.advance(60s);
  EXPECT_FALSE(controller.showingWindow());
}

// Here true means that the prompt was put up, unlike the accessibility request, where true means
// that the grant is held. Two things hold the prompt back while the autostart entry is off: the
// saved shown flag while it is up, and the thirty seconds since its last build after it is closed.
TEST(UserPermissionsWindow, TheLoginItemsPromptIsShownOnceWhileUpAndOnlyWhenTheAutostartEntryIsOff) {
  PermissionsRig rig;
  Controller& controller = rig.make();
  EXPECT_FALSE(controller.isLoginItemsAddedNotRequested());
  EXPECT_FALSE(controller.requestLoginItemsAddedIfNeeded());
  rig.autostartOff = true;
  EXPECT_TRUE(controller.isLoginItemsAddedNotRequested());
  EXPECT_TRUE(controller.requestLoginItemsAddedIfNeeded());
  EXPECT_EQ(controller.prompt(), Controller::kPromptLoginItems);
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateLoginItems);
  // The flag lives in the user defaults while the prompt is up. It makes the two calls below
  // answer false although the autostart entry is still off.
  EXPECT_TRUE(rig.userDefaults->boolForKey(Controller::kLoginItemsShownKey));
  EXPECT_FALSE(controller.isLoginItemsAddedNotRequested());
  EXPECT_FALSE(controller.requestLoginItemsAddedIfNeeded());
  controller.onCancel();
  // Closing must clear the flag, otherwise the prompt could not return after the thirty seconds.
  EXPECT_FALSE(rig.userDefaults->boolForKey(Controller::kLoginItemsShownKey));
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateNone);
  EXPECT_FALSE(controller.window()->isVisible());
  // Within 30 seconds of its last build it stays down.
  EXPECT_FALSE(controller.requestLoginItemsAddedIfNeeded());
  // The clock has not moved since the prompt was built, so this reaches exactly the thirty second
  // limit.
  rig.loop.advance(30s);
  EXPECT_TRUE(controller.requestLoginItemsAddedIfNeeded());
}

// The page depends on the prompt first and the country second: accessibility gives the Japanese
// page for JP, while the driver extension gives its own page for JP and for an empty country
// alike.
TEST(UserPermissionsWindow, TheHelpLinkOpensThePageOfTheRegionAndLetsTheBrowserInFront) {
  struct LinkCase {
    const char* country;
    bool driverExtension;
    const char* opened;
  };
  const LinkCase cases[] = {
      {"US", false, kHelp},
      {"JP", false, kHelpJapan},
      {"JP", true, kDriverHelp},
      {"", true, kDriverHelp},
  };
  for (const LinkCase& row : cases) {
    SCOPED_TRACE(std::string(row.country) + (row.driverExtension ? " driver extension" : " accessibility"));
    PermissionsRig rig;
    rig.country = row.country;
    // The same flag picks the prompt: accessibility missing stops the chain at its prompt, while
    // accessibility held lets it go on to the driver extension, whose request is set on the next
    // line.
    rig.accessibility = row.driverExtension;
    rig.userDefaults->set(Controller::kDextApprovalRequestedKey, row.driverExtension);
    Controller& controller = rig.make();
    controller.requestApprovalsIfNeeded();
    ASSERT_TRUE(controller.showingWindow());
    const QString link = controller.linkText()->text();
    EXPECT_TRUE(link.contains(QStringLiteral("visit our support page")));
    // The address carried by the signal differs from the pages expected below, which shows that
    // the controller works out the page itself and does not open what the link hands it.
    emit controller.linkText()->linkActivated(QStringLiteral("https://support.corvane.invalid"));
    EXPECT_EQ(rig.opened(), std::vector<std::string>{row.opened});
    EXPECT_EQ(controller.windowLevel(), Controller::kNormalLevel);
    EXPECT_FALSE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(controller.window()->isVisible());
    // The link lowers the window without taking it down, so coming back to the agent must raise it
    // again.
    controller.applicationDidBecomeActive();
    EXPECT_EQ(controller.windowLevel(), Controller::kModalPanelLevel);
  }
}

// The window follows the application in front: a foreign one lowers it, the settings host, the
// agent or the agent's own process raises it. It stays visible throughout, and the level and the
// stay-on-top flag have to change together.
TEST(UserPermissionsWindow, AnotherApplicationActiveLowersTheWindowAndSaysLowerOnce) {
  PermissionsRig rig;
  rig.accessibility = false;
  Controller& controller = rig.make();
  controller.requestApprovalsIfNeeded();
  // The callback has to be in place before the test calls it directly below.
  ASSERT_TRUE(rig.activations);
  rig.activations("org.gnome.TextEditor", 4242);
  EXPECT_EQ(controller.windowLevel(), Controller::kNormalLevel);
  EXPECT_FALSE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(controller.window()->isVisible());
  EXPECT_EQ(rig.lowered(), 1u);
  for (const char* ours : {Controller::kSettingsHostIdentifier, Controller::kAgentIdentifier}) {
    rig.activations(ours, 4243);
    EXPECT_EQ(controller.windowLevel(), Controller::kModalPanelLevel);
    EXPECT_TRUE(controller.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    rig.activations("org.gnome.TextEditor", 4242);
    EXPECT_EQ(controller.windowLevel(), Controller::kNormalLevel);
  }
  // One lowering from the first foreign application and one in each of the two rounds of the loop
  // make three; raising adds none.
  EXPECT_EQ(rig.lowered(), 3u);
  // The agent's own process (no Desktop Entry of its own) raises it too.
  rig.activations("", static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(controller.windowLevel(), Controller::kModalPanelLevel);
  EXPECT_EQ(rig.lowered(), 3u);
  controller.onCancel();
  // The foreground is watched while a prompt is up, and closing the prompt must end that.
  EXPECT_FALSE(rig.observed());
}

TEST(UserPermissionsWindow, PromptTextsAreBrandedUpperCaseTitlesInTheBrandCyan) {
  PermissionsRig rig;
  Controller& controller = rig.make();
  controller.showAccessibilityPrompt();
  EXPECT_EQ(controller.messageText()->text().toStdString(), "NEED ACCESSIBILITY PERMISSIONS FOR CORVANE BRIVEL");
  EXPECT_EQ(controller.messageText()->palette().color(QPalette::WindowText), QColor(1, 234, 209));
  EXPECT_EQ(controller.okButton()->text().toStdString(), "OPEN HELP PAGE");
  EXPECT_EQ(controller.cancelButton()->text().toStdString(), "CANCEL");
  EXPECT_FALSE(controller.window()->isVisible());  // content only
  controller.showInputMonitoringPrompt();
  EXPECT_EQ(controller.promptState(), Controller::kPromptStateInputMonitoring);
  EXPECT_EQ(controller.messageText()->text().toStdString(), "NEED INPUT MONITORING PERMISSIONS FOR CORVANE BRIVEL");
}

// Every prompt shows its picture from those the build made (and the package installs in
// the agent's Permissions/ folder); without the folder it shows none.
TEST(UserPermissionsWindow, EveryPromptShowsThePictureTheBuildMade) {
  // Member function pointers let one loop fill the window with each prompt directly, without
  // arranging the grants that would lead to it.
  const std::vector<std::pair<int, void (Controller::*)()>> prompts{
      {Controller::kPromptAccessibility, &Controller::showAccessibilityPrompt},
      {Controller::kPromptInputMonitoring, &Controller::showInputMonitoringPrompt},
      {Controller::kPromptDriverExtension, &Controller::showDEXTActivationPrompt},
      {Controller::kPromptLoginItems, &Controller::showLoginItemsPrompt},
  };
  // A picture added for a further prompt fails here until the list above has that prompt too.
  ASSERT_EQ(Controller::pictures().size(), prompts.size());
  for (const std::string& folder : {std::string(CORV_PERMISSION_PICTURES_DIR), std::string()}) {
    SCOPED_TRACE(folder.empty() ? "no pictures folder" : folder);
    PermissionsRig rig;
    rig.picturesFolder = folder;
    Controller& controller = rig.make();
    for (const auto& [prompt, show] : prompts) {
      SCOPED_TRACE(prompt);
      (controller.*show)();
      EXPECT_EQ(controller.prompt(), prompt);
      const QPixmap shown = controller.imageView()->pixmap();
      // isHidden is asked rather than isVisible because the window itself is not shown in this
      // test: a child of an unshown window is not visible, but counts as hidden only when it was
      // hidden itself.
      EXPECT_EQ(!controller.imageView()->isHidden(), !folder.empty());
      EXPECT_EQ(!shown.isNull(), !folder.empty());
      if (!folder.empty()) {
        EXPECT_GT(shown.width(), 100);
        EXPECT_GT(shown.height(), 100);
      }
    }
  }
}

// Each prompt's picture shows what the person does here, in no language: the command its
// explanation ends with, typed in a terminal (so every such picture is its own prompt's), or
// for a prompt without one the device plugged out and back in. The uinput module is loaded
// before the node it makes is triggered.
TEST(UserPermissionsWindow, EveryPictureShowsWhatThePersonDoesHere) {
  const std::map<int, void (Controller::*)()> shows{
      {Controller::kPromptAccessibility, &Controller::showAccessibilityPrompt},
      {Controller::kPromptInputMonitoring, &Controller::showInputMonitoringPrompt},
      {Controller::kPromptDriverExtension, &Controller::showDEXTActivationPrompt},
      {Controller::kPromptLoginItems, &Controller::showLoginItemsPrompt},
  };
  PermissionsRig rig;
  Controller& controller = rig.make();
  // The bytes of each picture file under the command it shows; the last check compares them across
  // prompts.
  std::map<std::string, std::string> pictureOfCommand;
  for (const Controller::Picture& picture : Controller::pictures()) {
    SCOPED_TRACE(picture.name);
    (controller.*shows.at(picture.prompt))();
    const std::string explanation = controller.informativeText()->text().toStdString();
    const std::string command = Controller::commandToType(picture.prompt);
    if (picture.prompt == Controller::kPromptInputMonitoring) {
      EXPECT_EQ(command, "") << "nothing to type: the device is plugged in again";
      continue;
    }
    ASSERT_FALSE(command.empty()) << explanation;
    // The size check comes first because the subtraction is unsigned. For an explanation of 100
    // characters and a command of 40, the comparison starts at 59 and must find the newline and
    // then the command, up to the end of the text.
    EXPECT_TRUE(explanation.size() > command.size() &&
                explanation.compare(explanation.size() - command.size() - 1, std::string::npos, "\n" + command) == 0)
        << command << " does not end: " << explanation;
    std::ifstream in(std::filesystem::path(CORV_PERMISSION_PICTURES_DIR) / (std::string(picture.name) + ".png"),
                     std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, which the
    // next check reports.
    pictureOfCommand[command] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_FALSE(pictureOfCommand[command].empty());
  }
  // rfind with position 0 can match at the very start alone, so this tests a prefix.
  EXPECT_EQ(Controller::commandToType(Controller::kPromptAccessibility).rfind("sudo modprobe uinput && ", 0), 0u);
  std::set<std::string> distinct;
  for (const auto& [command, png] : pictureOfCommand) distinct.insert(png);
  // Three needs both different commands and different pictures: two prompts with the same command
  // would share one map entry, and two identical files would collapse in the set.
  EXPECT_EQ(distinct.size(), 3u) << "a terminal picture is not its own prompt's";
}

// What each prompt asks of the user is something a user does on this system, never a
// section of another system's settings, and names what the package installs: its units are
// files of packaging/files. The device rules give /dev/uinput to the user at the seat
// (udev's uaccess tag): logging out again is not what gives it.
TEST(UserPermissionsWindow, EveryPromptNamesWhatTheUserDoesHere) {
  // Phrases in names must all occur in the explanation, word for word; those in never must not
  // occur at all.
  struct Case {
    const char* prompt;
    void (Controller::*show)();
    std::vector<const char*> names;
    std::vector<const char*> never;
  };
  const Case cases[] = {
      {"accessibility",
       &Controller::showAccessibilityPrompt,
       // The node is there only once its module is loaded: udevadm trigger fails before.
       {"/dev/uinput", "the user signed in at this computer",
        "sudo modprobe uinput && sudo udevadm control --reload && sudo udevadm trigger /dev/uinput"},
       {"log out"}},
      {"input monitoring", &Controller::showInputMonitoringPrompt, {"plug it back in", "log out and log back in"}, {}},
      {"driver extension", &Controller::showDEXTActivationPrompt,
       {"sudo systemctl enable --now corvane-driverhost.service"}, {}},
      {"login items",
       &Controller::showLoginItemsPrompt,
       {"systemctl --user enable --now corvane-agent.service"},
       {"autostart", ".desktop", "startup applications"}},
  };
  PermissionsRig rig;
  Controller& controller = rig.make();
  const std::regex unit(R"(corvane-[a-z]+\.service)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    (controller.*c.show)();
    const std::string text = controller.informativeText()->text().toStdString();
    for (const char* name : c.names) EXPECT_NE(text.find(name), std::string::npos) << text;
    for (const char* wrong : c.never) EXPECT_EQ(text.find(wrong), std::string::npos) << wrong << " in: " << text;
    // The last entry is the placeholder for the brand: finding it would mean the text was shown
    // without the brand filled in.
    for (const char* elsewhere : {"System Settings", "System Preferences", "section", "%CorvBrand%"})
      EXPECT_EQ(text.find(elsewhere), std::string::npos) << elsewhere << " in: " << text;
    // A default-made iterator marks the end of the matches. A unit named corvane-agent.service in
    // the text must have the template corvane-agent.service.in in the packaging folder, so
    // renaming a unit in one place alone fails here.
    for (auto named = std::sregex_iterator(text.begin(), text.end(), unit); named != std::sregex_iterator(); ++named)
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(CORV_SOURCE_DIR) / "packaging/files" /
                                          (named->str() + ".in")))
          << named->str() << " is not a unit the package installs";
    EXPECT_EQ(controller.okButton()->text().toStdString(), "OPEN HELP PAGE");
  }
}

// The range covers hiragana, katakana and the common kanji. One such character is enough, because
// Japanese texts also hold commands and paths in Latin letters. Japanese punctuation such as the
// full stop at 0x3002 lies below the range and does not count.
bool hasJapanese(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF; });
}

// Each prompt, and how the window is made to show it.
struct PromptShow {
  const char* name;
  int prompt;
  void (Controller::*show)();
};
// Used by the language test and the line-breaking test below, so a prompt added here is checked by
// both.
const PromptShow kPromptShows[] = {
    {"accessibility", Controller::kPromptAccessibility, &Controller::showAccessibilityPrompt},
    {"input monitoring", Controller::kPromptInputMonitoring, &Controller::showInputMonitoringPrompt},
    {"driver extension", Controller::kPromptDriverExtension, &Controller::showDEXTActivationPrompt},
    {"login items", Controller::kPromptLoginItems, &Controller::showLoginItemsPrompt},
};

// The texts a prompt shows, by the widget that shows them.
std::vector<std::pair<QWidget*, QString>> shownTexts(Controller& controller) {
  // The order is fixed, so entry i of one controller can be compared with entry i of another. The
  // pointers belong to the controller's window and must not be used after it is gone.
  return {
      {controller.messageText(), controller.messageText()->text()},
      {controller.informativeText(), controller.informativeText()->text()},
      {controller.linkText(), controller.linkText()->text()},
      {controller.okButton(), controller.okButton()->text()},
      {controller.cancelButton(), controller.cancelButton()->text()},
  };
}

// Every text of every prompt comes from the agent's tables in the session's language: in a
// Japanese session the Japanese table's (the commands it names as they are typed), in an
// English one the English table's, which are the prompts' own.
TEST(UserPermissionsWindow, EveryPromptShowsTheTextsOfTheSessionsLanguage) {
  // No table is set on this rig, so it shows the texts the prompts carry themselves, the measure
  // for the other two.
  PermissionsRig untranslated;
  Controller& own = untranslated.make();
  PermissionsRig english;
  english.localized = testing::shippedTexts("en_US");
  Controller& inEnglish = english.make();
  PermissionsRig japanese;
  japanese.localized = testing::shippedTexts("ja_JP");
  Controller& inJapanese = japanese.make();
  // Matches from sudo or systemctl to the end of the line, so a chain joined with && is compared
  // as one piece.
  const std::regex command(R"((sudo |systemctl )[^\n]*)");
  for (const PromptShow& prompt : kPromptShows) {
    SCOPED_TRACE(prompt.name);
    const auto show = prompt.show;
    (own.*show)();
    (inEnglish.*show)();
    (inJapanese.*show)();
    const auto ownTexts = shownTexts(own);
    const auto englishTexts = shownTexts(inEnglish);
    for (size_t i = 0; i < ownTexts.size(); ++i) {
      // The Cancel button is the one text that differs: the prompt's own is upper case, the
      // English table has it as "Cancel".
      const QString expected = ownTexts[i].first == own.cancelButton() ? QStringLiteral("Cancel") : ownTexts[i].second;
      EXPECT_EQ(englishTexts[i].second, expected) << ownTexts[i].first->objectName().toStdString();
    }
    for (const auto& [widget, text] : shownTexts(inJapanese))
      EXPECT_TRUE(hasJapanese(text)) << widget->objectName().toStdString() << ": " << text.toStdString();
    EXPECT_EQ(inJapanese.window()->windowTitle(), inJapanese.messageText()->text());
    const std::string ownText = own.informativeText()->text().toStdString();
    const std::string japaneseText = inJapanese.informativeText()->text().toStdString();
    // Commands are taken from the untranslated explanation and must stand unchanged in the
    // Japanese one, since a translated command could not be typed.
    for (auto typed = std::sregex_iterator(ownText.begin(), ownText.end(), command); typed != std::sregex_iterator();
         ++typed)
      EXPECT_NE(japaneseText.find(typed->str()), std::string::npos) << typed->str();
  }
}

// Where `text` has a word written with spaces around it: each run of printable ASCII
// characters other than the space, as [first, end) offsets.
std::vector<std::pair<qsizetype, qsizetype>> spacedWords(const QString& text) {
  // Both bounds are exclusive, leaving out the space at 0x20 and the delete character at 0x7f.
  // Newlines and Japanese characters also end a word.
  const auto inWord = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
  std::vector<std::pair<qsizetype, qsizetype>> words;
  // The header does not advance: either the branch below steps over one separator or the inner
  // loop runs to the end of a word. For "run --reload" the result is [0, 3) and [4, 12), the last
  // word ending with the text.
  for (qsizetype at = 0; at < text.size();) {
    if (!inWord(text[at])) {
      ++at;
      continue;
    }
    const qsizetype first = at;
    while (at < text.size() && inWord(text[at])) ++at;
    words.emplace_back(first, at);
  }
  return words;
}

// Each prompt's explanation ends with the command the person types, and names paths: at
// every width its label may be given (every fourth pixel from none to twice the window's),
// no line the label draws ends inside a word of the command ("--reload") or a path
// ("/dev/uinput"), nor inside any other word written with spaces around it, and its lines
// joined give the text as set, in English and in Japanese.
TEST(UserPermissionsWindow, TheExplanationsLinesEndOnlyBetweenTheWordsOfItsCommands) {
  for (const char* locale : {"en_US", "ja_JP"}) {
    PermissionsRig rig;
    // English runs without a table, on the prompts' own texts.
    if (std::string(locale) != "en_US") rig.localized = testing::shippedTexts(locale);
    Controller& controller = rig.make();
    for (const PromptShow& prompt : kPromptShows) {
      SCOPED_TRACE(std::string(locale) + ", " + prompt.name);
      (controller.*prompt.show)();
      const corv::WholeWordText& label = *controller.informativeText();
      const QString text = label.text();
      const QString command = QString::fromStdString(Controller::commandToType(prompt.prompt));
      if (!command.isEmpty()) {
        EXPECT_TRUE(text.contains(command)) << "no command in: " << text.toStdString();
      }
      const auto words = spacedWords(text);
      // Without words the search below would find nothing to object to and pass for no reason.
      ASSERT_FALSE(words.empty());
      for (int width = 0; width <= 2 * Controller::kContentWidth; width += 4) {
        const QStringList lines = label.linesAt(width);
        // Joined with nothing in between, so the lines must keep their spaces and newlines. The
        // offsets summed up below rely on that: the line sizes then add up to positions in the
        // text.
        ASSERT_EQ(lines.join(QString()), text) << "at width " << width;
        qsizetype end = 0;
        // The last line is left out, as it ends where the text ends.
        for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
          end += lines[line].size();
          // Both comparisons are strict, so a line may end just before or just after a word. For a
          // word at [10, 18), ends at 10 and 18 pass and an end at 14 fails.
          for (const auto& [first, wordEnd] : words)
            if (first < end && end < wordEnd) {
              ADD_FAILURE() << "at width " << width << " a line ends inside \""
                            << text.mid(first, wordEnd - first).toStdString() << "\": \"" << lines[line].toStdString()
                            << "\" / \"" << lines[line + 1].toStdString() << "\"";
              // Stops the whole test at the first broken word; the same break would otherwise be
              // reported again at many neighbouring widths.
              return;
            }
        }
      }
    }
  }
}

// The relative luminance and contrast ratio of two colours, as accessibility guidelines
// define them.
double luminance(const QColor& colour) {
  // Turns a channel from 0 to 1 into linear light; the weights below add up to 1, so black gives 0
  // and white gives 1.
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
// The lighter colour goes on top whichever way round the two are passed. The result runs from 1
// for equal colours to 1.05 / 0.05 = 21 for black and white.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The help link as drawn: the most common coloured pixel of the link line (the link's
// glyphs; the rest of the line is grey on grey) stands out from the line's background by
// at least 4.5:1, as does the most common light grey (the sentence before the link).
TEST(UserPermissionsWindow, TheHelpLinkIsReadableOnTheWindowsBackground) {
  PermissionsRig rig;
  Controller& controller = rig.make();
  controller.showAccessibilityPrompt();
  QLabel* line = controller.linkText();
  // The height follows from the width, so the wrapped text is drawn in full and none of it is
  // missing from the count.
  line->resize(560, line->heightForWidth(560));
  // A format without transparency, so that pixels of the same colour have the same key in the map.
  const QImage drawn = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(drawn.isNull());
  std::map<QRgb, int> counts;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) ++counts[drawn.pixel(x, y)];
  // Gives the most frequent colour the test accepts, with its count. If none is accepted it gives
  // black and 0, so callers must look at the count before they trust the colour.
  const auto mostCommon = [&](const std::function<bool(const QColor&)>& accept) {
    QRgb best = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
      if (n > most && accept(QColor(rgb))) best = rgb, most = n;
    return std::make_pair(QColor(best), most);
  };
  const auto [background, backgroundPixels] = mostCommon([](const QColor&) { return true; });
  // The later searches are measured against this colour, so a wrong one must show up here first.
  EXPECT_EQ(background, QColor(0x1c, 0x1c, 0x1e));
  // A coloured pixel has more than 48 between its strongest and weakest channel. The background
  // has 2 (28, 28, 30), and greys have about none.
  const auto saturated = [](const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 48;
  };
  const auto [link, linkPixels] = mostCommon(saturated);
  // Taking the most common colour favours the solid part of the glyphs over their blended edges;
  // the count makes sure there were glyphs at all.
  ASSERT_GT(linkPixels, 20) << "no coloured glyphs: the link is not drawn";
  EXPECT_GE(contrast(link, background), 4.5) << "link " << link.name().toStdString() << " on "
                                              << background.name().toStdString();
  const double backgroundLuminance = luminance(background);
  // The background's luminance is about 0.012, so a pixel needs more than about 0.31 to count,
  // which leaves out the darker edges of the glyphs. A colour past that cut already has a contrast
  // of about 5.9, so a sentence drawn too dark shows up as too few pixels in the next check.
  const auto [words, wordPixels] =
      mostCommon([&](const QColor& c) { return !saturated(c) && luminance(c) > backgroundLuminance + 0.3; });
  ASSERT_GT(wordPixels, 20) << "no light glyphs: the sentence is not drawn";
  EXPECT_GE(contrast(words, background), 4.5);
}

}  // namespace
}  // namespace agent
