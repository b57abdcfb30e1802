/*
 * Feeds presses, movements, waits and stops to the zoom and swipe handlers and compares the
 * events, key changes and task runs that come out with expected lines. Plain scripts sit in one
 * table and run through a single parameterised test, which shortens long runs of equal lines
 * before comparing. The ZoomDetails tests drive the rig by hand where a script is not enough: they
 * pass assignment data with an event, read a handler's engine or destroy a handler in mid-gesture.
 * Where a test uses settings, they go into the device before setup() is called.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Mac/Daemon/gestures/QBGestureHandlerOpenCloseNotifications.h"
#include "Mac/Daemon/gestures/SwipeHandlers.h"
#include "Mac/Daemon/gestures/ZoomHandlers.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {


// Baseline settings of most rows: horizontal direction natural, thumbwheel sensitivity 0. Rows
// that need the opposite direction spell out their own dictionary.
const plist::Dictionary kPlain{{"horizontalDirectionNatural", true}, {"thumbwheelSensitivity", 0}};

// Each row gives a name, the handler's number, the settings, the script and the lines expected.
// Movements add up within a gesture: ten moves of 1 make 10 and pass the zoom threshold of 9,
// while a single move of 1 does not, so its release stays silent. For the notification centre,
// 10+10+10+30+30 = 90 counts to the left toggle it once, and 10+10+10+20 = 50 leave it alone. An
// empty last field means that the script must produce no line at all.
const ScriptCase kCases[] = {
    {"zoom begins past the start threshold of 9 and not before", 304, kPlain,
     {"press", "move 1 0", "move 1 0", "move 1 0", "move 1 0", "move 1 0", "move 1 0", "move 1 0", "move 1 0",
      "move 1 0", "move 1 0", "release"},
     {"zoom state 1 mask 16", "zoom state 4 mask 16"}},
    {"zoom: an end before it begins injects nothing", 304, kPlain, {"press", "move 1 0", "release"}, {}},
    {"zoom: a stop of a running zoom ends it cancelled", 304, kPlain, {"press", "move 20 0", "move 2 0", "stop"},
     {"zoom state 1 mask 16", "zoom state 2 mask 16", "zoom state 8 mask 16"}},
    {"Photoshop zoom posts every phase", 309, kPlain, {"press", "move -3 0", "release"},
     {"zoom state 1 mask 16", "zoom state 2 mask 32", "zoom state 4 mask 16"}},
    // (Half a notch of travel: no whole notch on the low-resolution axis.)
    {"Photoshop zoom at the pointer holds Alt from start to end", 314, kPlain, {"press", "move 3 0", "release"},
     {"kbd KEY_LEFTALT 1", "ptr REL_WHEEL_HI_RES 60", "kbd KEY_LEFTALT 0"}},
    {"notification centre: toggled once when the swipe reaches 0.4", 307,
     plist::Dictionary{{"horizontalDirectionNatural", false}, {"thumbwheelSensitivity", 0}},
     {"press", "move -10 0", "move -10 0", "move -10 0", "move -30 0", "move -30 0", "release"},
     {"desktop NotificationCenterToggle"}},
    {"notification centre: never toggled short of 0.4", 307,
     plist::Dictionary{{"horizontalDirectionNatural", false}, {"thumbwheelSensitivity", 0}},
     {"press", "move -10 0", "move -10 0", "move -10 0", "move -20 0", "release"}, {}},
    {"spaces: a swipe to the right far enough completes", 301, kPlain,
     {"press", "move 30 0", "wait 8", "move 30 0", "wait 8", "move 30 0", "wait 8", "move 30 0", "wait 8",
      "move 30 0", "wait 8", "move 30 0", "wait 8", "release", "wait 30"},
     // Its paced progress up to the end, and the completion (state 4) after the release.
     {"gesture 30/23 state 1 mask 0", "gesture 30/23 state 2 mask 4", "gesture 30/23 state 2 mask 0",
      "gesture 30/23 state 2 mask 0", "gesture 30/23 state 4 mask 0"}},
    {"spaces: an end without a start only logs", 301, kPlain, {"release"}, {}},
};

class ContinuousHandlers : public ScriptedHandler {};

TEST_P(ContinuousHandlers, Script) {
  const ScriptCase& c = GetParam();
  const Lines lines = runCase();
  // Repeated progress events of paced engines are summed up by their first and last.
  Lines condensed;
  // Drops a line when the two kept last are already equal to it, so A B B B B C becomes A B B C.
  // Runs of one or two stay as they are, which is why the spaces case lists its unmasked progress
  // line twice. The number of paced events in between is thus left open, but their order and their
  // first and last neighbours are still checked.
  for (const auto& line : lines) {
    // The size check comes first because the index size() - 2 would wrap round on a shorter list.
    if (condensed.size() >= 2 && line == condensed.back() && line == condensed[condensed.size() - 2]) continue;
    condensed.push_back(line);
  }
  EXPECT_EQ(condensed, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinuousHandlers, ::testing::ValuesIn(kCases), caseName);

using ZoomDetails = GestureRig;

TEST_F(ZoomDetails, MultiplicationFactorDoublesOneEventOrSetsTheScale) {
  device.settings = kPlain;
  use(304);
  setup();
  // The cast checks nothing at run time, so the number given to use() has to belong to this class.
  auto* zoom = static_cast<QBGestureHandlerZoom*>(handler.get());
  // The arguments include the gesture (19000), the event type (2, a movement), the period (8) and
  // dx (10). A factor of 2.0 multiplies this one movement, 10 * 2 = 20, and leaves no trace in the
  // later calls.
  zoom->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
      0, 19000, 2, 8, 10, 0, 0, 0, plist::Value::dict({{"zoomMultiplicationFactor", 2.0}}));
  EXPECT_TRUE(zoom->gestureStarted());
  ASSERT_FALSE(gestures->events.empty());
  EXPECT_DOUBLE_EQ(gestures->events.back().scaleFactor, 20 * zoom->factor());
  // A factor of 0.5 becomes the scale multiplier instead, so a movement of 1 gives 0.5.
  zoom->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
      0, 19000, 2, 8, 1, 0, 0, 0, plist::Value::dict({{"zoomMultiplicationFactor", 0.5}}));
  EXPECT_DOUBLE_EQ(gestures->events.back().scaleFactor, 0.5 * zoom->factor());
  // Sent without assignment data to show that the 0.5 persists from the event before.
  zoom->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, 19000, 2, 8, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(gestures->events.back().scaleFactor, 0.5 * zoom->factor());
}

TEST_F(ZoomDetails, StoredMultiplicationFactorsAreClampedToTheirRange) {
  device.settings = kPlain;
  use(304);
  setup();
  auto* zoom = static_cast<QBGestureHandlerZoom*>(handler.get());
  // In order: the scale multiplier one row sets stays for the next.
  const struct {
    const char* name;
    // The raw value as it might be stored, before the handler limits it.
    double stored;
    int dx;
    double scale;  // in units of the handler's factor
  } rows[] = {
      {"1e12 multiplies the movement by 10", 1e12, 10, 100},
      {"-1e300 sets the scale multiplier to 0.01", -1e300, 1, 0.01},
      {"no number leaves it", std::nan(""), 2, 0.02},
      {"0 leaves it", 0.0, 3, 0.03},
  };
  // All rows share one handler. The multiplier starts at 1, so the first row gives 10 * 10 = 100;
  // the second lowers it to 0.01, and the last two show it still in force: 2 * 0.01 = 0.02 and 3 *
  // 0.01 = 0.03. Reordering the rows would change the expected scales.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    zoom->onGestureDxDyGestureEventTypePeriodDxDyDistAngleWithAssignmentData(
        0, 19000, 2, 8, row.dx, 0, 0, 0, plist::Value::dict({{"zoomMultiplicationFactor", row.stored}}));
    ASSERT_FALSE(gestures->events.empty());
    EXPECT_NEAR(gestures->events.back().scaleFactor, row.scale * zoom->factor(), 1e-12);
  }
}

TEST_F(ZoomDetails, PhotoshopStartScaleAndZoomAtCursorSteps) {
  use(309);
  // The start event already carries a scale derived from its movement: 10 gives 0.48868, and no
  // movement gives exactly 0.
  event(1, 10);
  EXPECT_NEAR(gestures->events.back().scaleFactor, 0.48868, 1e-9);
  event(1, 0);
  EXPECT_EQ(gestures->events.back().scaleFactor, 0.0);

  device.settings = plist::Dictionary{{"thumbwheelSensitivity", 55}};
  use(314);
  setup();
  auto* cursor = static_cast<QBGestureHandlerPhotoshopZoomAtCursor*>(handler.get());
  // At sensitivity 55 a movement of 3 becomes 6; at 4 it stays 3, and at 80 a movement of 9
  // becomes 72. Writing the field directly takes effect at the next call, without another setup().
  EXPECT_DOUBLE_EQ(cursor->applyAcceleration(3), 6.0);
  cursor->thumbwheelSensitivity = 4;
  EXPECT_DOUBLE_EQ(cursor->applyAcceleration(3), 3.0);
  cursor->thumbwheelSensitivity = 80;
  EXPECT_DOUBLE_EQ(cursor->applyAcceleration(9), 72.0);
}

// Alt goes down with the press, so each way out has to let it up again: a stop, and the
// destruction of the handler in mid-gesture. Otherwise the key would stay held for the whole
// desktop.
TEST_F(ZoomDetails, ZoomAtCursorNeverLeavesAltHeld) {
  use(314);
  EXPECT_EQ(run({"press", "stop"}), (Lines{"kbd KEY_LEFTALT 1", "kbd KEY_LEFTALT 0"}));
  run({"press"});
  handler.reset();
  EXPECT_EQ(output(), (Lines{"kbd KEY_LEFTALT 0"}));
}

TEST_F(ZoomDetails, PagesHandlerWithTheDial) {
  device.settings = kPlain;
  use(308);
  setup();
  auto* pages = static_cast<QBGestureHandlerSwipeBetweenPages*>(handler.get());
  EXPECT_DOUBLE_EQ(pages->speedMultiplier(), 0.45);
  gestures->recordScrolls = true;
  // Free spin: a movement reaches the engine; 500 ms without turning ends the scroll; the
  // next movement starts a new one and the dial's own end is swallowed.
  run({"press 19000", "move 3 0 19000", "wait 30"});
  EXPECT_TRUE(pages->engine()->timerRunning());
  // 1100 ms is well past the 500 ms of stillness that end a scroll, so the engine's timer must
  // have stopped by itself, with no release in the script.
  run({"wait 1100"});
  EXPECT_EQ(pages->engine()->nextEventType(), 3);
  EXPECT_FALSE(pages->engine()->timerRunning());
  run({"move 3 0 19000"});
  EXPECT_EQ(pages->engine()->nextEventType(), 2);
  EXPECT_TRUE(pages->engine()->timerRunning());

  use(405);
  setup();
  // The handler is fetched anew, as the earlier pointer belongs to the one chosen with use(308).
  EXPECT_DOUBLE_EQ(static_cast<QBGestureHandlerSwipeBetweenPages*>(handler.get())->speedMultiplier(), 0.45);
}

// A step of the dial's ratchet runs the page task of its direction (back to the left,
// forward to the right) through the device's task runner, beside what the dial holds.
TEST_F(ZoomDetails, TheDialsRatchetRunsThePageTasksThroughTheDevice) {
  device.settings = kPlain;
  use(308);
  setup();
  // Empties the journal so that the comparison below sees the lines of the two ratchet steps
  // alone.
  journal.take();
  for (int dx : {-1, 1})
    handler->onGestureDxDyGestureEventTypePeriodDxDyDistAngle(0, gestureid::kDialRatchet, gesturetype::kMovement, 8, dx,
                                                              0, 0, 0);
  EXPECT_EQ(journal.take(), (Lines{"run 59 control 0", "run 61 control 0"}));
}

// The curve is symmetric about zero. The casts cut off the fraction, so just the whole part of the
// result is compared.
TEST_F(ZoomDetails, SpacesCurve) {
  EXPECT_EQ(static_cast<int>(QBGestureHandlerSwipeBetweenSpaces::applyXAccelerationCurve(15)), 25);
  EXPECT_EQ(static_cast<int>(QBGestureHandlerSwipeBetweenSpaces::applyXAccelerationCurve(-15)), -25);
}

}  // namespace
}  // namespace gesturetest
