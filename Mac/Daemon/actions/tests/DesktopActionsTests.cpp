// System and desktop tasks: per press, what the injector, the fake EWMH desktop, the
// input sources and the list of recorded no-ops receive, on GNOME, KDE and a desktop
// without a chord section.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/tests/ActionRig.h"

namespace actions_testing {
namespace {

using Lines = std::vector<std::string>;

// The tests press tasks or perform desktop commands, then check both the injector's lines and the
// state of the rig's fakes, since a task may reach the desktop through a posted key or through a
// service. Where neither way is open, its name must turn up among the recorded no-ops. The chosen
// desktop decides which chords exist, and the fakes decide which services answer. All of this
// lasts for a whole test, so loops over a table set it again for each row.
class DesktopActions : public ActionRig {};

TEST_F(DesktopActions, EachTaskReachesTheDesktopByTheTable) {
  struct Row {
    const char* desktop;
    std::int32_t task;
    // The control matters to tasks 701 and 702, which take their direction from it: for 702, 91
    // and 83 go from desktop 1 to 0, and 93 and 86 go to 2. Other rows pass 0x53 as an ordinary
    // control.
    std::int32_t control;
    Lines injected;
    bool showingDesktop;
    int currentDesktop;  // starting from 1 of 4
    // Index into the two sources set below: 0 is the starting "us", 1 means the task moved on to
    // "de".
    std::size_t inputSource;
    Lines noOps;
  } rows[] = {
      {"GNOME", 67, 0x53, {}, true, 1, 0, {}},
      {"GNOME", 603, 0x53, {}, false, 2, 0, {}},
      {"GNOME", 602, 0x53, {}, false, 0, 0, {}},
      {"GNOME", 702, 91, {}, false, 0, 0, {}},
      {"GNOME", 702, 83, {}, false, 0, 0, {}},
      {"GNOME", 702, 93, {}, false, 2, 0, {}},
      {"GNOME", 702, 86, {}, false, 2, 0, {}},
      {"GNOME", 59, 0x53, {"evdev 158"}, false, 1, 0, {}},
      {"GNOME", 153, 0x53, {"evdev 158"}, false, 1, 0, {}},
      {"GNOME", 61, 0x53, {"evdev 159"}, false, 1, 0, {}},
      {"GNOME", 701, 91, {"evdev 158"}, false, 1, 0, {}},
      {"GNOME", 701, 93, {"evdev 159"}, false, 1, 0, {}},
      {"GNOME", 150, 0x53, {"hid 0 [227] down", "hid 0 [227] up"}, false, 1, 0, {}},
      {"GNOME", 178, 0x53, {"hid 0 [227] down", "hid 0 [227] up"}, false, 1, 0, {}},
      {"GNOME", 158, 0x53, {}, false, 1, 0, {"AppExpose"}},
      {"KDE", 158, 0x53, {"key 98 flags 0x40000 down", "key 98 flags 0x40000 up"}, false, 1, 0, {}},
      {"GNOME", 110, 0x53, {"key 0 flags 0x100000 down", "key 0 flags 0x100000 up"}, false, 1, 0, {}},
      {"KDE", 151, 0x53, {"key 122 flags 0x80000 down", "key 122 flags 0x80000 up"}, false, 1, 0, {}},
      {"sway", 179, 0x53, {"key 2 flags 0x100000 down", "key 2 flags 0x100000 up"}, false, 1, 0, {}},  // its launcher
      {"LXQt", 179, 0x53, {}, false, 1, 0, {"Launchpad"}},  // a desktop without a section
      {"GNOME", 613, 0x53, {"key 9 flags 0x100000 down", "key 9 flags 0x100000 up"}, false, 1, 0, {}},
      {"XFCE", 613, 0x53, {}, false, 1, 0, {"NotificationCenterToggle"}},
      {"GNOME", -100, 0x53, {}, false, 1, 0, {"Dashboard"}},
      {"GNOME", 192, 0x53, {}, false, 1, 0, {"Dashboard"}},
      {"GNOME", 160, 0x53, {}, false, 1, 0, {"LookUp"}},
      {"GNOME", 159, 0x53, {}, false, 1, 0, {"SmartZoom"}},
      {"GNOME", 2001, 0x53, {"hid 0 [227] down", "hid 0 [227] up"}, false, 1, 0, {}},
      {"Sway", 2001, 0x53, {}, false, 1, 0, {"SearchWindow"}},
      {"GNOME", 154, 0x53, {}, false, 1, 1, {}},
      {"GNOME", 186, 0x53, {}, false, 1, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.desktop) + " task " + std::to_string(row.task) + " control " +
                 std::to_string(row.control));
    useDesktop(row.desktop);
    injector.lines.clear();
    clearRecordedNoOps();
    // Earlier rows change these fakes, so they go back to a known start. Desktop 1 has a neighbour
    // on both sides, so a move either way shows.
    workspace->showingDesktop = false;
    workspace->currentDesktop = 1;
    inputSources->sources = {"us", "de"};
    inputSources->current = 0;

    pressAndRelease(row.task, {}, row.control);

    // All outcomes are compared on every row, so a task that uses its service and also posts a
    // chord fails, as does one that does its work and still records a no-op.
    EXPECT_EQ(injector.lines, row.injected);
    EXPECT_EQ(workspace->showingDesktop, row.showingDesktop);
    EXPECT_EQ(workspace->currentDesktop, row.currentDesktop);
    EXPECT_EQ(inputSources->current, row.inputSource);
    EXPECT_EQ(recordedNoOps(), row.noOps);
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(sessionLock->locks, 0);
  }
}

TEST_F(DesktopActions, ShowDesktopTogglesAndSpacesStopAtTheEnds) {
  pressAndRelease(67);
  pressAndRelease(67);
  // Two presses bring it back to where it began; the table above covers the single press that
  // turns it on.
  EXPECT_FALSE(workspace->showingDesktop);

  // Desktops count from 0, so 3 is the last of the four. A move past either end must stay put, not
  // wrap round.
  workspace->currentDesktop = 3;
  pressAndRelease(603);
  EXPECT_EQ(workspace->currentDesktop, 3);
  workspace->currentDesktop = 0;
  pressAndRelease(602);
  EXPECT_EQ(workspace->currentDesktop, 0);
  EXPECT_TRUE(injector.lines.empty());  // the window manager took them: no fallback chord
}

TEST_F(DesktopActions, WithoutAWindowManagerShowDesktopIsARecordedNoOp) {
  workspace->present = false;
  pressAndRelease(67);
  EXPECT_EQ(recordedNoOps(), Lines{"ShowDesktop"});
}

// A session whose workspaces cannot be asked for: the desktop's own workspace shortcut where
// its section has one, else nothing (Control+Arrow would move the caret of a text field).
TEST_F(DesktopActions, WithoutWorkspaceCommandsSpacesUseTheDesktopsShortcutOrNothing) {
  workspace->present = false;
  struct Row {
    const char* desktop;
    // Holds the lines of both presses, left before right. For KDE that is key 123, then key 124,
    // with flags 0x140000, which is 0x100000 and 0x40000 together.
    Lines typed;
    Lines noOps;
  } rows[] = {
      {"GNOME", {"key 116 flags 0x100000 down", "key 116 flags 0x100000 up", "key 121 flags 0x100000 down",
                 "key 121 flags 0x100000 up"}, {}},
      {"KDE", {"key 123 flags 0x140000 down", "key 123 flags 0x140000 up", "key 124 flags 0x140000 down",
               "key 124 flags 0x140000 up"}, {}},
      {"MadeUpCompositor", {}, {"MoveToLeftSpace", "MoveToRightSpace"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.desktop);
    useDesktop(row.desktop);
    injector.lines.clear();
    clearRecordedNoOps();
    pressAndRelease(602);
    pressAndRelease(603);
    EXPECT_EQ(injector.lines, row.typed);
    EXPECT_EQ(recordedNoOps(), row.noOps);
  }
}

// The injector's desktop commands answer whether they were carried out: a recorded no-op is
// not done, and its caller is told so.
TEST_F(DesktopActions, DesktopCommandsAnswerWhetherTheyWereCarriedOut) {
  using input::DesktopCommand;
  struct Row {
    const char* desktop;
    // Whether the fake desktop answers workspace requests; it is copied to workspace->present
    // before the command runs.
    bool windowManager;
    DesktopCommand command;
    // A typed shortcut counts as carried out: KDE without a window manager still answers true for
    // MoveToLeftSpace, while a desktop with no such shortcut answers false and records the no-op.
    bool done;
    Lines noOps;
  } rows[] = {
      {"GNOME", true, DesktopCommand::ShowDesktop, true, {}},
      {"GNOME", false, DesktopCommand::ShowDesktop, false, {"ShowDesktop"}},
      {"GNOME", true, DesktopCommand::MoveToRightSpace, true, {}},
      {"KDE", false, DesktopCommand::MoveToLeftSpace, true, {}},  // the desktop's shortcut
      {"MadeUpCompositor", false, DesktopCommand::MoveToLeftSpace, false, {"MoveToLeftSpace"}},
      {"MadeUpCompositor", false, DesktopCommand::MoveToRightSpace, false, {"MoveToRightSpace"}},
      {"GNOME", true, DesktopCommand::MissionControl, true, {}},
      {"GNOME", true, DesktopCommand::AppExpose, false, {"AppExpose"}},
      {"KDE", true, DesktopCommand::AppExpose, true, {}},
      {"LXQt", true, DesktopCommand::Launchpad, false, {"Launchpad"}},
      {"XFCE", true, DesktopCommand::NotificationCenterToggle, false, {"NotificationCenterToggle"}},
      {"GNOME", true, DesktopCommand::Dashboard, false, {"Dashboard"}},
  };
  // Made once, before the first useDesktop(), so it has to follow later changes of desktop:
  // AppExpose must fail on GNOME and then succeed on KDE with this same object.
  LinuxDesktopCommands commands(injector, chords, workspace);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.desktop) + " " + std::string(input::desktopCommandName(row.command)));
    useDesktop(row.desktop);
    workspace->present = row.windowManager;
    clearRecordedNoOps();
    // Handling a command means it belongs here, not that it will succeed: this holds for the rows
    // whose perform() answers false as well.
    EXPECT_TRUE(commands.handles(row.command));
    EXPECT_EQ(commands.perform(row.command), row.done);
    EXPECT_EQ(recordedNoOps(), row.noOps);
  }
  // Switching applications is the injector's own chord.
  EXPECT_FALSE(commands.handles(DesktopCommand::MoveToRightApplication));
}

// A running agent records a no-op at every press of an unavailable task: the record keeps
// the latest only.
TEST_F(DesktopActions, TheRecordOfNoOpsKeepsTheLatestOnly) {
  workspace->present = false;
  // With no sources to cycle through, task 154 records a no-op too, under a different name from
  // the earlier ones.
  inputSources->sources.clear();
  // With a limit of N this makes 3N records and the press after it one more. The last N are N - 1
  // times "ShowDesktop" and then "InputSourceCycle", which is why front and back differ.
  for (std::size_t i = 0; i < 3 * kMaxRecordedNoOps; ++i) pressAndRelease(67);
  pressAndRelease(154);
  const Lines recorded = recordedNoOps();
  // Stops the test here on a wrong size, since front() and back() of an empty vector are
  // undefined.
  ASSERT_EQ(recorded.size(), kMaxRecordedNoOps);
  EXPECT_EQ(recorded.front(), "ShowDesktop");
  EXPECT_EQ(recorded.back(), "InputSourceCycle");
}

TEST_F(DesktopActions, InputSourcesThatCannotBeSelectedAreARecordedNoOp) {
  inputSources->sources.clear();
  pressAndRelease(154);
  EXPECT_EQ(recordedNoOps(), Lines{"InputSourceCycle"});
}

// A context whose platform lacks a service: each task that calls it is a recorded no-op,
// and nothing reaches the doubles of the rig's own platform.
TEST_F(DesktopActions, ATaskWhoseContextLacksItsServiceIsARecordedNoOp) {
  const struct {
    std::int32_t task;
    // The launching tasks get a target, so that the absent service, and not absent data, is what
    // makes them a no-op.
    AssignmentData data;
    const char* noOp;
  } rows[] = {
      {154, {}, "InputSourceCycle"},
      {242, {}, "DoNotDisturb"},
      {71, plist::Value::dict({{"URL", "example.org"}}), "OpenWebpage"},
      {69, plist::Value::dict({{"path", "/"}}), "OpenFile"},
      {607, plist::Value::dict({{"path", "/bin/true"}}), "OpenApplication"},
  };
  inputSources->sources = {"us", "de"};  // the rig's own would select "de"
  const ActionPlatform bare;
  // Everything but the platform is the rig's own, so the bare platform is the one difference from
  // a normal press.
  const ActionContext withoutDesktop{injector, clipboardPaste, bare, chords, microphones,
                                     wheels, desktopCommands, injectors, texts, devices, loop};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.task);
    clearRecordedNoOps();
    // Runs through the class, because the context has to be handed in here in place of the rig's.
    classOf(row.task).executeActionWithData(withoutDesktop, row.data, nullptr, 0x53);
    EXPECT_EQ(recordedNoOps(), Lines{row.noOp});
  }
  // An action that used the rig's platform instead of its context's would show here as a launch,
  // as source 1, or as do-not-disturb switched on.
  EXPECT_TRUE(launcher->launches.empty());
  EXPECT_EQ(inputSources->current, 0u);
  EXPECT_FALSE(doNotDisturb->on);
}

TEST_F(DesktopActions, NotificationListTogglesOncePerPressHoweverLongHeld) {
  const QBActionClass& toggle = classOf(613);
  EXPECT_FALSE(toggle.isStateLess());
  EXPECT_TRUE(toggle.requiresPauseBeforeRepeating());
  auto action = toggle.newAction(actions);
  action->executeActionKeyPressWithData({}, nullptr, true, 0x56);
  action->executeActionKeyPressWithData({}, nullptr, false, 0);
  EXPECT_EQ(action->ctrlID(), 0x56);
  // One chord for press and release together: a second one on release would switch the list back
  // again.
  EXPECT_EQ(injector.lines, (Lines{"key 9 flags 0x100000 down", "key 9 flags 0x100000 up"}));
}

TEST_F(DesktopActions, GesturePropertiesOfTheClasses) {
  struct Row {
    std::int32_t task;
    const char* name;
    // The three gesture values go together in these rows: a class that repeats in a custom gesture
    // waits 400 ms before a new one, and the others wait 0. A pause before repeating appears only
    // among those that repeat, and not for all: moving between desktops and browser back and
    // forward go without it.
    bool inGesture;
    std::int32_t wait;
    bool pause;
  } rows[] = {
      {150, "QBMissionControlAction", true, 400, true}, {158, "QBAppExposeAction", true, 400, true},
      {67, "QBShowDesktopAction", false, 0, false},     {110, "QBLaunchPadAction", false, 0, false},
      {603, "QBNextDesktopAction", true, 400, false},   {602, "QBPreviousDesktopAction", true, 400, false},
      {59, "QBBrowserBackAction", true, 400, false},    {61, "QBBrowserForwardAction", true, 400, false},
      {613, "QBNotificationCenterToggleAction", true, 400, true},
      {702, "QBTiltSwitchBetweenDesktopsAction", false, 0, false},
      {154, "QBInputSourceCycleAction", false, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.task);
    const QBActionClass& actionClass = classOf(row.task);
    EXPECT_EQ(actionClass.name(), row.name);
    // Holding a button repeats none of these, even where the next check expects repeating within a
    // gesture.
    EXPECT_FALSE(actionClass.canAutoRepeat());
    EXPECT_EQ(actionClass.canAutoRepeatInCustomGesture(), row.inGesture);
    EXPECT_EQ(actionClass.timeBeforeNewGestureCanBePerformedInMs(), row.wait);
    EXPECT_EQ(actionClass.requiresPauseBeforeRepeating(), row.pause);
  }
}

}  // namespace
}  // namespace actions_testing

namespace actions_testing {
namespace {

TEST_F(DesktopActions, DictationIsANoOpAndDoNotDisturbSwitchesOver) {
  pressAndRelease(216);
  EXPECT_EQ(recordedNoOps(), Lines{"Dictation"});
  // Removes the "Dictation" entry, so that the empty list checked below speaks for the two
  // switches alone.
  clearRecordedNoOps();

  pressAndRelease(242);
  EXPECT_TRUE(doNotDisturb->on);
  pressAndRelease(242);
  EXPECT_FALSE(doNotDisturb->on);
  EXPECT_TRUE(recordedNoOps().empty());

  // The service is still there but does not offer the switch, which must end in the same no-op as
  // a context without the service.
  doNotDisturb->offered = false;
  pressAndRelease(242);
  EXPECT_EQ(recordedNoOps(), Lines{"DoNotDisturb"});
  for (std::int32_t task : {216, 242}) {
    EXPECT_TRUE(classOf(task).isStateLess());
    EXPECT_TRUE(classOf(task).canAutoRepeat());
  }
  // Nothing clears the lines in this test, so this covers all the presses above: neither task
  // falls back to a chord, even when it cannot be carried out.
  EXPECT_TRUE(injector.lines.empty());
}

}  // namespace
}  // namespace actions_testing
