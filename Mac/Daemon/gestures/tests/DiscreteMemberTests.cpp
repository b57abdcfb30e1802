/*
 * Plays scripted gestures into the discrete gesture handlers and compares the keystrokes, task
 * runs and player commands that come out with the expected lines. A table gives a title, a handler
 * number, settings, input steps and output for each case, and one parameterized test runs it. The
 * tests after the table work on the rig directly, for behaviour that spans several gestures or
 * depends on the environment. They choose a handler with use(), call setup() and then feed input.
 * Reading the output also empties it, so a check covers what came since the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Mac/Daemon/gestures/DiscreteHandlers.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {


// The flag turns the horizontal direction round: a rightward move under handler 302 gives Ctrl+Tab
// with it and Ctrl+Shift+Tab without it.
const plist::Dictionary kNatural{{"horizontalDirectionNatural", true}};
const plist::Dictionary kNotNatural{{"horizontalDirectionNatural", false}};

// At 400 DPI: 20 counts accumulate 66 (beyond the 47 of a lock), 25 counts 90 (beyond
// the 62 of a step).
const ScriptCase kCases[] = {
    {"tabs, natural: a rightward lock is already the next tab", 302, kNatural, {"press", "move 20 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0", "kbd KEY_LEFTCTRL 0"}},
    {"tabs, not natural: rightward gives the previous tab", 302, kNotNatural, {"press", "move 20 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTSHIFT 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0", "kbd KEY_LEFTCTRL 0",
      "kbd KEY_LEFTSHIFT 0"}},
    {"tabs: vertical movement locks nothing", 302, kNatural, {"press", "move 0 40", "move 0 40"}, {}},
    {"undo: a vertical lock then gives no commands", 505, kNotNatural,
     {"press", "move 0 20", "move 0 25", "move 0 25", "move 20 0", "move 25 0"}, {}},
    {"undo, not natural: rightward movement undoes", 505, kNotNatural, {"press", "move 20 0", "move 25 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_Z 1", "kbd KEY_Z 0", "kbd KEY_LEFTCTRL 0"}},
    {"redo, natural: rightward movement redoes", 505, kNatural, {"press", "move 20 0", "move 25 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_LEFTSHIFT 1", "kbd KEY_Z 1", "kbd KEY_Z 0", "kbd KEY_LEFTCTRL 0",
      "kbd KEY_LEFTSHIFT 0"}},
    {"volume: left step is volume down", 305, kNatural, {"press", "move -20 0", "move -25 0"},
     {"kbd KEY_VOLUMEDOWN 1", "kbd KEY_VOLUMEDOWN 0"}},
    {"back and forward run their tasks", 313, kNatural, {"press", "move 20 0", "move 25 0"},
     {"run 61 control 0"}},
    {"previous and next song step at the lock", 503, kNotNatural, {"press", "move -20 0"}, {"run 6 control 0"}},
    {"page up/down: inverted with natural", 808, kNatural, {"press", "move 20 0", "move 25 0"},
     {"run 806 control 0"}},
    {"Excel sheets: a keystroke task pressed and ended", 909, kNotNatural,
     {"press", "move 20 0", "move 25 0"}, {"run 73 control 0", "end 73 control 0"}},
    {"Preview rotation types its chord at the lock", 1500, kNotNatural, {"press", "move 20 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_R 1", "kbd KEY_R 0", "kbd KEY_LEFTCTRL 0"}},
    {"Spotify next and previous go to the player", 1700, kNotNatural, {"press", "move -20 0"}, {"media previous"}},
    {"QuickTime seek goes to the player", 1600, kNotNatural, {"press", "move 20 0"}, {"media seek forward"}},
    {"QuickTime volume goes to the player", 1601, kNotNatural, {"press", "move 20 0"}, {"media volume up"}},
    {"Spotify seek goes to the player", 1701, kNotNatural, {"press", "move -20 0"}, {"media seek backward"}},
    {"Photoshop undo types the undo chord", 311, kNatural, {"press", "move -20 0"},
     {"kbd KEY_LEFTCTRL 1", "kbd KEY_Z 1", "kbd KEY_Z 0", "kbd KEY_LEFTCTRL 0"}},
};

class DiscreteMembers : public ScriptedHandler {};

// The whole list is compared, so an extra or reordered line fails too, and an empty expected list
// demands that nothing came out.
TEST_P(DiscreteMembers, Script) { EXPECT_EQ(runCase(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, DiscreteMembers, ::testing::ValuesIn(kCases), caseName);

using DiscreteMemberDetails = GestureRig;

// The movement of 45 passes the start of 43 and gives no command itself. Each movement of 26 then
// passes one step of 25, so five of them would give five commands, but the limit of 3 stops the
// output after three pairs.
TEST_F(DiscreteMemberDetails, UserKeystrokeStopsAfterMaxRatchetsUntilTheNextGesture) {
  use(502);
  setup();
  // The cast is unchecked, so the handler chosen with use() has to derive from this base.
  auto* member = static_cast<QBGestureHandlerDiscreteBase*>(handler.get());
  member->maxRatchets = 3;
  const AssignmentData data = plist::Value::dict({{"right", plist::Value::dict({{"keystroke", 4}})}});
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(0, 46, 1, 8, 0, 0, 0, 0, data);
  // The thumbwheel at sensitivity 0: start 43, step 25 counts.
  Lines expected;
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 2, 8, 45, 0, 0, 0);
  for (int i = 0; i < 5; ++i) handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 2, 8, 26, 0, 0, 0);
  EXPECT_EQ(output(), (Lines{"run 73 control 0", "end 73 control 0", "run 73 control 0", "end 73 control 0",
                             "run 73 control 0", "end 73 control 0"}));
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 3, 8, 0, 0, 0, 0);
  // This start carries no assignment data, yet the keystroke still runs below: the assignment
  // given with the first start stays in force, while the count of ratchets begins again.
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 1, 8, 0, 0, 0, 0);
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 2, 8, 45, 0, 0, 0);
  handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 46, 2, 8, 26, 0, 0, 0);
  EXPECT_EQ(output(), (Lines{"run 73 control 0", "end 73 control 0"}));
}

TEST_F(DiscreteMemberDetails, ApplicationSwitcherHoldsCommandFromTheLockAndAStopCancels) {
  device.settings = kNotNatural;
  use(303);
  setup();
  EXPECT_EQ(run({"press", "move 0 40", "move 0 40"}), (Lines{}));  // vertical: nothing pressed
  // The release ends the vertical gesture without a line of its own. Meta has no release line here
  // because it stays held while the switcher is open.
  EXPECT_EQ(run({"release", "press", "move -5 0", "wait 400"}),
            (Lines{"kbd KEY_LEFTMETA 1", "kbd KEY_TAB 1", "kbd KEY_TAB 0", "kbd KEY_LEFT 1", "kbd KEY_LEFT 0"}));
  // Escape comes before Meta is let go, so the switcher is dismissed while its modifier is still
  // down.
  EXPECT_EQ(run({"stop", "wait 200"}),
            (Lines{"kbd KEY_ESC 1", "kbd KEY_ESC 0", "kbd KEY_LEFTMETA 0"}));
}

TEST_F(DiscreteMemberDetails, ApplicationSwitcherStartedAgainWithoutAnEndStillLetsCommandGo) {
  device.settings = kNotNatural;
  use(303);
  setup();
  const Lines lines = run({"press", "move -5 0", "wait 400", "press", "move -5 0", "wait 400", "release"});
  // Calling back() on an empty list is undefined, so the test stops here if nothing came out.
  ASSERT_FALSE(lines.empty());
  // The second start must not press Meta again while it is held from the first; one press is then
  // matched by the release at the end.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "kbd KEY_LEFTMETA 1"), 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.back(), "kbd KEY_LEFTMETA 0") << ::testing::PrintToString(lines);
}

TEST_F(DiscreteMemberDetails, PhotoshopTextSizeKeysFollowTheLanguageOfTheLocale) {
  struct Row {
    const char* lang;
    const char* key;
  };
  const char* saved = std::getenv("LANG");
  // The text is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable. LC_ALL and LC_MESSAGES are removed below since they take precedence over LANG.
  const std::string savedLang = saved ? saved : "";
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // The rows cover a locale name with territory and encoding, one with territory alone and a bare
  // language.
  for (const Row& row : {Row{"fr_FR.UTF-8", "kbd KEY_M 1"}, Row{"de_DE", "kbd KEY_MINUS 1"},
                         Row{"en_US.UTF-8", "kbd KEY_COMMA 1"}, Row{"it", "kbd KEY_7 1"}}) {
    ::setenv("LANG", row.lang, 1);
    use(310);
    setup();
    const Lines lines = run({"press", "move -20 0", "release"});
    // Just the presence of the language's key is checked, so modifiers around it do not matter.
    EXPECT_NE(std::find(lines.begin(), lines.end(), row.key), lines.end()) << row.lang;
  }
  if (saved) {
    ::setenv("LANG", savedLang.c_str(), 1);
  } else {
    ::unsetenv("LANG");
  }
}

}  // namespace
}  // namespace gesturetest
