// The running agent in a Wayland session: a private headless sway with foot windows of known
// application ids, the agent told of the session as a login would (XDG_SESSION_TYPE,
// XDG_CURRENT_DESKTOP, SWAYSOCK). The window in front chooses the mouse's application
// profile (the simulated mouse's reporting bytes show it), the workspace tasks switch sway's
// workspaces, and a Wayland session without workspace commands types nothing for them;
// under a private headless GNOME Shell the suite's extension tells the window in front once
// the user allowed it, before the agent started or while it runs; under a private headless
// KWin the agent's script does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgent.h"
#include "Platform/desktop/GnomeShellForegroundSource.h"
#include "Platform/desktop/tests/HeadlessGnomeShell.h"
#include "Platform/desktop/tests/HeadlessKWin.h"
#include "Platform/desktop/tests/HeadlessSway.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "generated/CorvTreePaths.h"

namespace agent::testing {
namespace {

using desktop::SwayIpc;
using desktop::testing::HeadlessSway;
using desktop::testing::waitFor;

plist::Dictionary assigned(int task, const char* name) {
  return plist::Dictionary{{"currentAssignment", task}, {"name", name}};
}

// A desktop entry's Exec value for the program and its arguments: each argument that holds
// a character the Desktop Entry rules reserve in double quotes (" ` $ \ escaped there), a %
// doubled, then the string value's backslashes doubled. A build tree's path may hold a blank.
std::string execValue(const std::vector<std::string>& argv) {
  std::string value;
  for (const std::string& argument : argv) {
    std::string word;
    const bool quoted = argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    for (char c : argument) {
      if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
      word += c;
      if (c == '%') word += '%';
    }
    if (quoted) word = '"' + word + '"';
    std::string escaped;
    for (char c : word) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    value += (value.empty() ? "" : " ") + escaped;
  }
  return value;
}

class WaylandSessionProcessTest : public SimulatedMouseAgentTest {
 protected:
  void SetUp() override {
    SimulatedMouseAgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  }
  void TearDown() override {
    for (const char* name : {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SWAYSOCK"}) ::unsetenv(name);
    SimulatedMouseAgentTest::TearDown();
  }
  // sway for the agent: the test is skipped where it cannot run, and fails where it does not start.
  void startSway() {
    if (const std::string why = HeadlessSway::unavailable(); !why.empty()) GTEST_SKIP() << why;
    sway = std::make_unique<HeadlessSway>();
    ASSERT_TRUE(sway->ready()) << "sway did not start: " << sway->logText();
    ipc = SwayIpc::connect(sway->socket());
    ASSERT_TRUE(ipc);
    ::setenv("XDG_CURRENT_DESKTOP", "sway", 1);
    ::setenv("SWAYSOCK", sway->socket().c_str(), 1);
  }
  std::string focusedAppId() { return desktop::testing::focusedAppId(*ipc); }
  int focusedWorkspace() { return desktop::testing::focusedWorkspace(*ipc); }
  // An installed application with a profile made for its desktop entry (before it ever ran
  // here), which holds these controls' preferences.
  struct ProfiledApplication {
    std::string id;  // desktop entry id
    std::string name;
    std::vector<std::string> command;
    std::string windowClass;  // StartupWMClass
    plist::Dictionary controls;
  };
  // Writes the applications' desktop entries and the mouse's settings, where Forward copies
  // everywhere (or does `forward`), the device level holds `deviceControls` too, and each
  // application has its profile. Returns the entries' texts.
  std::vector<std::string> storeApplicationsWithProfiles(const std::vector<ProfiledApplication>& list,
                                                         const plist::Dictionary& forward = assigned(801, "Forward"),
                                                         plist::Dictionary deviceControls = {}) {
    const auto applications = home / ".local/share/applications";
    std::filesystem::create_directories(applications);
    std::vector<std::string> texts;
    plist::Dictionary data;
    for (const ProfiledApplication& application : list) {
      const auto entry = applications / (application.id + ".desktop");
      texts.push_back("[Desktop Entry]\nType=Application\nName=" + application.name +
                      "\nExec=" + execValue(application.command) + "\nStartupWMClass=" + application.windowClass + "\n");
      std::ofstream(entry) << texts.back();
      data.set(entry.string(),
               plist::Dictionary{{"name", application.name},
                                 {"bundleId", application.id},
                                 {"settings", plist::Dictionary{{"controlIDPreferences", application.controls}}}});
    }
    char file[64];
    std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kMouseModelId);
    deviceControls.set("0x56", forward);
    EXPECT_TRUE(plist::writePropertyListFile(
                    home.path() / file,
                    plist::Dictionary{{"profilesEnabled", true},
                                      {"controlIDPreferences", std::move(deviceControls)},
                                      {"profiles", plist::Dictionary{{"profileData", data}}}})
                    .ok());
    return texts;
  }
  // Notes and Sketch are both foot (app ids "notes" and "sketch"), each with a desktop entry
  // and a profile of these controls; Forward types Ctrl+Shift+T everywhere (its T marks the
  // point by which the press before it was handled), and the device level holds
  // `deviceControls` too.
  void storeNotesAndSketch(plist::Dictionary notesControls, plist::Dictionary sketchControls,
                           plist::Dictionary deviceControls = {}) {
    using desktop::testing::kFoot;
    plist::Dictionary forward = backTypesCtrlShiftT();
    forward.set("name", "Forward");
    storeApplicationsWithProfiles(
        {{"org.example.Notes", "Notes", {kFoot, "--app-id", "notes"}, "notes", std::move(notesControls)},
         {"org.example.Sketch", "Sketch", {kFoot, "--app-id", "sketch"}, "sketch", std::move(sketchControls)}},
        forward, std::move(deviceControls));
  }
  // The application "Notes" is foot (or `command`) under the window class "notes"; its
  // profile diverts Back. Returns the entry's text.
  std::string storeNotesWithItsProfile(const std::vector<std::string>& command = {desktop::testing::kFoot, "--app-id",
                                                                                 "notes"}) {
    return storeApplicationsWithProfiles({{"org.example.Notes", "Notes", command, "notes", {{"0x53", assigned(801, "Back")}}}}).front();
  }
  // The agent diverts Back only once Notes is in front.
  void expectNotesProfileFollowsTheFocus(const std::function<void()>& openNotes) {
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();
    EXPECT_EQ(receiver->reporting(0x53) & 0x01, 0) << "Back is the device's own before Notes is in front";
    openNotes();
    EXPECT_TRUE(receiver->waitUntilDiverted(0x53)) << agent->log();
    EXPECT_NE(agent->log().find("org.example.Notes"), std::string::npos) << agent->log();
  }
  void startAgent() {
    const auto folder = home / "devices";
    std::filesystem::create_directories(folder);
    receiver = std::make_unique<ControlledReceiver>(folder);
    ASSERT_TRUE(receiver->ready());
    agent = std::make_unique<AgentProcess>(home, session->address(), system->address(), "agent.log", folder.string());
  }

  // GNOME Shell on the agent's own buses, with the suite's extension in the user's folder.
  std::unique_ptr<desktop::testing::HeadlessGnomeShell> startGnomeShell(const std::string& entry) {
    auto shell = std::make_unique<desktop::testing::HeadlessGnomeShell>(
        std::filesystem::path(CORV_SOURCE_DIR) / "Platform/desktop/gnome-shell/foreground-window@corvane.com",
        std::vector<std::pair<std::string, std::string>>{{"org.example.Notes.desktop", entry}}, session->address(),
        system->address());
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    return shell;
  }

  // What presses of the controls did, where Forward types Ctrl+Shift+T: how many presses of
  // the key the injection log holds.
  int presses(const char* code) {
    const std::string pressed = std::string("\"code\":\"") + code + "\",\"value\":1";
    int count = 0;
    for (const std::string& line : readLines(injectLog)) count += line.find(pressed) != std::string::npos;
    return count;
  }
  // Presses the control, then Forward; answers what the control's press did: "copy",
  // "paste" or the counts of both ("0 copies, 0 pastes" where the device handled it).
  std::string pressOf(const char* control) {
    const int copies = presses("KEY_C"), pastes = presses("KEY_V");
    for (const char* c : {control, "56"})
      if (!receiver->command(std::string("press 0 ") + c) || !receiver->command(std::string("release 0 ") + c))
        return "no press";
    ++marks;
    if (!waitFor([&] { return presses("KEY_T") == marks; })) return "no mark";
    const int copied = presses("KEY_C") - copies, pasted = presses("KEY_V") - pastes;
    return copied == 1 && pasted == 0 ? "copy" : copied == 0 && pasted == 1 ? "paste" :
           std::to_string(copied) + " copies, " + std::to_string(pasted) + " pastes";
  }
  // Presses the control until it does `expected` (a press may come before the switch has
  // set the device up); answers what the last press did.
  std::string pressUntil(const char* control, const std::string& expected) {
    std::string did;
    for (const auto until = std::chrono::steady_clock::now() + kGuard;
         did != expected && did != "no press" && std::chrono::steady_clock::now() < until;)
      did = pressOf(control);
    return did;
  }
  // The agent has seen the application come to the front the n-th time.
  bool inFront(const std::string& id, int n) {
    return waitFor([&] {
      const std::string log = agent->log(), line = "frontmostApplicationDidChange: " + id + "]";
      int seen = 0;
      for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++seen;
      return seen >= n;
    });
  }

  std::unique_ptr<HeadlessSway> sway;
  std::unique_ptr<SwayIpc> ipc;
  int marks = 0;  // Forward's presses so far
  std::unique_ptr<ControlledReceiver> receiver;
  std::unique_ptr<AgentProcess> agent;
};

TEST_F(WaylandSessionProcessTest, TheWindowInFrontChoosesTheProfileOfItsDesktopEntry) {
  ASSERT_NO_FATAL_FAILURE(startSway());
  if (IsSkipped()) return;
  storeNotesWithItsProfile();
  std::unique_ptr<desktop::testing::SpawnedProcess> notes;
  expectNotesProfileFollowsTheFocus([&] {
    notes = sway->openWindow("notes");
    ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  });
}

// Notes and Sketch are both foot, each with a desktop entry and a profile of its own: in
// Notes Back copies and the middle button pastes, in Sketch the other way round. Each window
// in front gets its application's profile, not the one the other left on their common
// program, and so does Notes again. Forward types Ctrl+Shift+T everywhere: its T marks the
// point by which the press before it was handled.
TEST_F(WaylandSessionProcessTest, TwoApplicationsOfOneProgramEachGetTheirOwnProfile) {
  ASSERT_NO_FATAL_FAILURE(startSway());
  if (IsSkipped()) return;
  storeNotesAndSketch({{"0x53", assigned(801, "Back")}, {"0x52", assigned(803, "Middle Button")}},
                      {{"0x53", assigned(803, "Back")}, {"0x52", assigned(801, "Middle Button")}});
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();

  auto notes = sway->openWindow("notes");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Notes", 1)) << agent->log();
  EXPECT_EQ(pressUntil("53", "copy"), "copy") << "Back in Notes\n" << agent->log();

  auto sketch = sway->openWindow("sketch");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "sketch"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Sketch", 1)) << agent->log();
  EXPECT_EQ(pressUntil("53", "paste"), "paste") << "Back in Sketch\n" << agent->log();
  EXPECT_EQ(pressOf("52"), "copy") << "the middle button in Sketch\n" << agent->log();

  ASSERT_TRUE(ipc->request(SwayIpc::kRunCommand, "[app_id=\"notes\"] focus"));
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Notes", 2)) << agent->log();
  EXPECT_EQ(pressUntil("53", "copy"), "copy") << "Back in Notes again\n" << agent->log();
  EXPECT_EQ(pressOf("52"), "paste") << "the middle button in Notes\n" << agent->log();
}

// Sketch's profile names no button: the middle button does what the device level gives it
// (copy), and Back, which the device level does not name, is the device's own again (not
// diverted, so its press types nothing), not Notes' paste; in Notes again Back pastes.
TEST_F(WaylandSessionProcessTest, AButtonTheProfileInFrontDoesNotNameDoesItsDeviceLevelTaskOrItsOwn) {
  ASSERT_NO_FATAL_FAILURE(startSway());
  if (IsSkipped()) return;
  storeNotesAndSketch({{"0x53", assigned(803, "Back")}, {"0x52", assigned(803, "Middle Button")}}, {},
                      {{"0x52", assigned(801, "Middle Button")}});
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();
  ASSERT_TRUE(receiver->waitUntilDiverted(0x52)) << agent->log();
  EXPECT_EQ(receiver->reporting(0x53) & 0x01, 0) << "Back is the device's own before Notes is in front";

  auto notes = sway->openWindow("notes");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Notes", 1)) << agent->log();
  EXPECT_EQ(pressUntil("53", "paste"), "paste") << "Back in Notes\n" << agent->log();
  EXPECT_EQ(pressOf("52"), "paste") << "the middle button in Notes\n" << agent->log();

  auto sketch = sway->openWindow("sketch");
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "sketch"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Sketch", 1)) << agent->log();
  EXPECT_EQ(pressUntil("52", "copy"), "copy") << "the middle button in Sketch\n" << agent->log();
  EXPECT_TRUE(receiver->waitUntilNotDiverted(0x53)) << agent->log();
  EXPECT_EQ(pressOf("53"), "0 copies, 0 pastes") << "Back in Sketch\n" << agent->log();

  ASSERT_TRUE(ipc->request(SwayIpc::kRunCommand, "[app_id=\"notes\"] focus"));
  ASSERT_TRUE(waitFor([&] { return focusedAppId() == "notes"; })) << sway->logText();
  ASSERT_TRUE(inFront("org.example.Notes", 2)) << agent->log();
  EXPECT_EQ(pressUntil("53", "paste"), "paste") << "Back in Notes again\n" << agent->log();
}

// The user agreed before the agent started: the extension is enabled at its start.
TEST_F(WaylandSessionProcessTest, UnderGnomeShellTheWindowInFrontChoosesTheProfileOfItsDesktopEntry) {
  if (const std::string why = desktop::testing::HeadlessGnomeShell::unavailable(); !why.empty()) GTEST_SKIP() << why;
  const auto shell = startGnomeShell(storeNotesWithItsProfile());
  ASSERT_TRUE(shell->ready()) << "gnome-shell did not start: " << shell->logText();
  ASSERT_TRUE(plist::writePropertyListFile(home.path() / ".config/corvane/com.corvane.manager.setting.ffff.plist",
                                           plist::Dictionary{{"ForegroundWindowExtensionAgreed", true}})
                  .ok());
  std::unique_ptr<desktop::testing::SpawnedProcess> notes;
  expectNotesProfileFollowsTheFocus([&] { notes = shell->openWindow("notes"); });
}

// The agent starts before the user answered: the extension stays off and the profile does
// not follow; the settings window's "Allow" (its global setting, over the bus) enables it
// and the profile follows without a restart.
TEST_F(WaylandSessionProcessTest, UnderGnomeShellTheUsersAllowFromTheWindowEnablesTheExtensionWhileTheAgentRuns) {
  if (const std::string why = desktop::testing::HeadlessGnomeShell::unavailable(); !why.empty()) GTEST_SKIP() << why;
  const auto shell = startGnomeShell(storeNotesWithItsProfile());
  ASSERT_TRUE(shell->ready()) << "gnome-shell did not start: " << shell->logText();
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();
  ASSERT_TRUE(agent->waitForLog("the user has not agreed to enable it")) << agent->log();
  ASSERT_TRUE(agent->waitForLog("the foreground window extension does not answer")) << agent->log();
  auto notes = shell->openWindow("notes");
  const std::string extension = desktop::GnomeShellForegroundSource::kExtensionUuid;
  EXPECT_NE(shell->extensionState(extension), 1);
  EXPECT_EQ(receiver->reporting(0x53) & 0x01, 0) << "Back is the device's own while Notes is not known";

  ipc::DaemonAccessClient(session->address())
      .setDeviceSettingsUnitIdSettings(0xFFFF, 0xFFFF, plist::Dictionary{{"ForegroundWindowExtensionAgreed", true}});
  EXPECT_TRUE(waitFor([&] { return shell->extensionState(extension) == 1; })) << agent->log() << shell->logText();
  EXPECT_TRUE(receiver->waitUntilDiverted(0x53)) << agent->log();
  EXPECT_NE(agent->log().find("org.example.Notes"), std::string::npos) << agent->log();
}

// KWin on the agent's session bus; the agent loads its script there, which tells it of the
// window KWin activates: Notes is the tests' Qt window here, under the same application id.
TEST_F(WaylandSessionProcessTest, UnderKWinTheWindowInFrontChoosesTheProfileOfItsDesktopEntry) {
  using desktop::testing::HeadlessKWin;
  if (const std::string why = HeadlessKWin::windowsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  storeNotesWithItsProfile({CORV_TEST_WAYLAND_WINDOW, "notes"});
  HeadlessKWin kwin(session->address());
  ASSERT_TRUE(kwin.ready()) << "kwin_wayland did not start: " << kwin.logText();
  ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  std::unique_ptr<desktop::testing::SpawnedProcess> notes;
  expectNotesProfileFollowsTheFocus([&] { notes = kwin.openWindow(CORV_TEST_WAYLAND_WINDOW, "notes"); });
  EXPECT_TRUE(kwin.running()) << kwin.logText() << kwin.clientLog("notes");
}

TEST_F(WaylandSessionProcessTest, WorkspaceTasksSwitchSwaysWorkspacesAndTypeNothing) {
  ASSERT_NO_FATAL_FAILURE(startSway());
  if (IsSkipped()) return;
  const auto windows = desktop::testing::twoWorkspaces(*sway, *ipc);
  ASSERT_EQ(windows.size(), 2u) << sway->logText();

  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", assigned(602, "Back")},
                                                                {"0x56", assigned(603, "Forward")}}));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(0x53)) << agent->log();
  ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();

  ASSERT_TRUE(receiver->command("press 0 56"));
  ASSERT_TRUE(receiver->command("release 0 56"));
  EXPECT_TRUE(waitFor([&] { return focusedWorkspace() == 1; })) << agent->log();
  ASSERT_TRUE(receiver->command("press 0 53"));
  ASSERT_TRUE(receiver->command("release 0 53"));
  EXPECT_TRUE(waitFor([&] { return focusedWorkspace() == 0; })) << agent->log();
  EXPECT_TRUE(readLines(injectLog).empty()) << ::testing::PrintToString(readLines(injectLog));
}

TEST_F(WaylandSessionProcessTest, WithoutWorkspaceCommandsTheTasksTypeNothing) {
  // A Wayland compositor the agent has no mechanism for; Forward copies, so its chord marks
  // the point by which Back's press was handled.
  ::setenv("XDG_CURRENT_DESKTOP", "MadeUpCompositor", 1);
  ::unsetenv("SWAYSOCK");
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", assigned(602, "Back")},
                                                                {"0x56", assigned(801, "Forward")}}));
  ASSERT_NO_FATAL_FAILURE(startAgent());
  ASSERT_TRUE(receiver->waitUntilDiverted(0x53)) << agent->log();
  ASSERT_TRUE(receiver->waitUntilDiverted(0x56)) << agent->log();
  ASSERT_TRUE(receiver->command("press 0 53"));
  ASSERT_TRUE(receiver->command("release 0 53"));
  ASSERT_TRUE(receiver->command("press 0 56"));
  ASSERT_TRUE(receiver->command("release 0 56"));
  const std::vector<std::string> copy{keyLine(1, 1, "KEY_LEFTCTRL", 1), keyLine(2, 2, "KEY_C", 1),
                                      keyLine(3, 3, "KEY_C", 0), keyLine(4, 4, "KEY_LEFTCTRL", 0)};
  EXPECT_EQ(waitForLines(injectLog, copy.size()), copy) << agent->log();
  EXPECT_NE(agent->log().find("MoveToLeftSpace: not available on this desktop"), std::string::npos) << agent->log();
  EXPECT_NE(agent->log().find("has no source of the window in front"), std::string::npos) << agent->log();
}

}  // namespace
}  // namespace agent::testing
