/*
 * Plays scripts of button presses, moves and waits to the gesture handlers chosen by 400, 401 and
 * 403 and compares the journal lines that result. A table row supplies settings and script,
 * runCase carries it out, and the match is exact, so a surplus line fails a row just as a missing
 * one does. The tests after the table drive the rig by hand, because they need several scripts on
 * one handler or a looser check.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {


class NavigationHandlers : public ScriptedHandler {};

// At 400 DPI a button gesture locks at 47 counts and steps beyond 110; a report of 10
// counts accumulates 25, of 20 counts 66.
const plist::Dictionary kNatural{{"scrollDirectionNatural", true}};
// Rightward moves that step left under kNatural step right with this one.
const plist::Dictionary kNotNatural{{"scrollDirectionNatural", false}};

// A row holds its name, the handler's number, the settings, the script and the expected lines. An
// empty list asserts that nothing happened. Neighbouring rows pin a limit from both sides:
// released at 500 ms a press opens the overview, at 501 ms it does nothing, so 500 still counts as
// short. In the volume row six moves within 50 ms give two key pairs, while the first row's nine
// moves within 80 ms give one step.
const ScriptCase kCases[] = {
    {"steady movement right with natural direction steps left once, then after 400 ms again",
     400,
     kNatural,
     {"press", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10",
      "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0",
      "wait 400", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0"},
     {"analytics WindowsNavigationGesture 0", "desktop MoveToLeftSpace", "desktop MoveToLeftSpace"}},
    {"without natural direction the same movement steps right", 400, kNotNatural,
     {"press", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0"},
     {"analytics WindowsNavigationGesture 0", "desktop MoveToRightSpace"}},
    {"upward movement opens the overview once while it goes on without a 200 ms gap", 400, kNatural,
     {"press", "move 0 30", "wait 10", "move 0 30", "wait 10", "move 0 60", "wait 10", "move 0 60", "wait 10",
      "move 0 60", "wait 10", "move 0 60", "wait 150", "move 0 60", "wait 150", "move 0 60"},
     {"analytics WindowsNavigationGesture 0", "desktop MissionControl"}},
    {"downward movement shows the application windows", 400, kNatural,
     {"press", "move 0 -30", "wait 10", "move 0 -30", "wait 10", "move 0 -60", "wait 10", "move 0 -60"},
     {"analytics WindowsNavigationGesture 0", "desktop AppExpose"}},
    {"a short press opens the overview", 400, kNatural, {"press", "wait 500", "release"}, {"desktop MissionControl"}},
    {"a press held 501 ms does nothing", 400, kNatural, {"press", "wait 501", "release"}, {}},
    {"a short press of the virtual gesture button does nothing", 400, kNatural, {"press 215", "wait 100", "release 215"},
     {}},
    {"media: a flick right sends next track only", 401, kNatural,
     {"press", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0", "wait 10",
      "release"},
     {"analytics MediaControlGesture 0", "kbd KEY_NEXTSONG 1", "kbd KEY_NEXTSONG 0"}},
    {"media: a short press without movement plays or pauses", 401, kNatural, {"press", "wait 200", "release"},
     {"kbd KEY_PLAYPAUSE 1", "kbd KEY_PLAYPAUSE 0"}},
    {"media: the first report after a 201 ms gap is dropped", 401, kNatural,
     {"press", "move 20 0", "wait 201", "move 20 0", "wait 10", "move 20 0", "wait 10", "move 20 0"},
     {"analytics MediaControlGesture 0"}},
    {"media: volume steps are not held back by the 400 ms rule", 401, kNatural,
     {"press", "move 0 50", "wait 10", "move 0 60", "wait 10", "move 0 60", "wait 10", "move 0 50", "wait 10",
      "move 0 60", "wait 10", "move 0 60"},
     {"analytics MediaControlGesture 0", "kbd KEY_VOLUMEUP 1", "kbd KEY_VOLUMEUP 0", "kbd KEY_VOLUMEUP 1",
      "kbd KEY_VOLUMEUP 0"}},
    {"applications: a short press opens the launcher", 403, kNatural, {"press", "wait 300", "release"},
     {"desktop Launchpad"}},
};

TEST_P(NavigationHandlers, Script) { EXPECT_EQ(runCase(), GetParam().expected); }

// GoogleTest needs a distinct suffix of letters, digits and underscores for each row, so no two
// row names may reduce to the same one in caseName.
INSTANTIATE_TEST_SUITE_P(Cases, NavigationHandlers, ::testing::ValuesIn(kCases), caseName);

using NavigationAnalytics = GestureRig;

// One handler takes three presses with no new setup between them, so state left by an earlier
// press would show in a later result.
TEST_F(NavigationAnalytics, CountedOnceAtTheFirstLockedEventNeverForTheThumbwheel) {
  device.settings = plist::Dictionary{{"currentSettingsGroup", "Fn"}};
  use(400);
  setup();
  EXPECT_EQ(run({"press 215", "move 0 30 215", "wait 10", "move 0 30 215", "wait 10", "move 0 2 215", "wait 10",
                 "move 0 2 215"}),
            (Lines{"analytics WindowsNavigationGesture 2"}));
  // The script first releases the button of the run before, so a line caused by that release would
  // fail here. Under the same Fn settings the context is 1, against 2 for control 215.
  EXPECT_EQ(run({"release 215", "press", "move 0 30", "wait 10", "move 0 30", "wait 10", "move 0 2"}),
            (Lines{"analytics WindowsNavigationGesture 1"}));
  EXPECT_EQ(run({"release", "press 46", "move 0 30 46", "wait 10", "move 0 30 46", "wait 10", "move 0 2 46"}),
            (Lines{}));
}

TEST_F(NavigationAnalytics, AppNavigationHorizontalLockHoldsTheSwitcherThroughPauses) {
  device.settings = kNatural;
  use(403);
  setup();
  // The last wait keeps the loop going for a second after the release, so a key sent late would
  // displace the Meta release that has to come last.
  const Lines lines = run({"press", "move -20 0", "wait 10", "move -20 0", "wait 300", "move -20 0", "wait 300",
                           "release", "wait 1000"});
  // Guards the indexing and back() below, which are undefined on a vector that is too short.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "analytics AppNavigationGesture 0");
  EXPECT_EQ(lines[1], "kbd KEY_LEFTMETA 1");
  EXPECT_EQ(lines.back(), "kbd KEY_LEFTMETA 0");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "kbd KEY_TAB 1"), lines.end());
}

}  // namespace
}  // namespace gesturetest
