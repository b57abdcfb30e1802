/*
 * Checks the handlers chosen by 402 and 404 by script, then looks inside a running pan and at the
 * document handler's acceleration curve. The scripts pin where a press is a click, nothing, or the
 * start of a gesture. The stop test reads the pan's engine as well as the journal, to see that the
 * gesture's inner state ends along with its output.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/gestures/PanAndDocumentHandlers.h"
#include "Mac/Daemon/gestures/tests/GestureTestRig.h"

namespace gesturetest {
namespace {

const plist::Dictionary kNotNatural{{"scrollDirectionNatural", false}};


// The click limit differs between the two handlers' rows: for 404 a press of 499 ms is smart zoom
// and one of 500 ms is not. In the last row the vertical move begins the zoom, the fourth move of
// 10 1 ends it, the fifth sideways move gives nothing, and the one 300 ms later begins the
// rotation. A move of 3 2 lies about 34 degrees from the horizontal, which counts as neither
// direction.
const ScriptCase kCases[] = {
    {"pan: a click without movement is smart zoom", 402, kNotNatural, {"press", "move 10 5", "wait 300", "release"},
     {"gesture 29/22 state 0 mask 0"}},
    {"pan: a click held past 500 ms is nothing", 402, kNotNatural, {"press", "wait 600", "release"}, {}},
    {"pan: 25 counts in one report start the pan; the release ends the scroll", 402, kNotNatural,
     {"press", "move 25 0", "wait 100", "release", "wait 200"},
     {"analytics FreePanGesture 0", "scroll 0,-1 phase 1 momentum 0", "scroll 0,-1 phase 2 momentum 0",
      "scroll 0,-1 phase 2 momentum 0", "scroll 0,0 phase 4 momentum 0", "ptr REL_HWHEEL_HI_RES 12",
      "ptr REL_HWHEEL_HI_RES 12", "ptr REL_HWHEEL_HI_RES 12"}},
    {"pan: held 600 ms, then one count starts the pan", 402, kNotNatural, {"press", "wait 600", "move 1 0", "release"},
     {"analytics FreePanGesture 0"}},
    {"document: a click within 499 ms is smart zoom", 404, kNotNatural, {"press", "wait 499", "release"},
     {"gesture 29/22 state 0 mask 0"}},
    {"document: at 500 ms it is not", 404, kNotNatural, {"press", "wait 500", "release"}, {}},
    {"document: vertical reports zoom from began to ended", 404, kNotNatural, {"press", "move 0 10", "move 0 10", "release"},
     {"analytics ZoomRotateGesture 0", "zoom state 1 mask 16", "zoom state 2 mask 16", "zoom state 4 mask 16"}},
    {"document: a report at neither angle is only logged", 404, kNotNatural, {"press", "move 3 2", "move 3 2"},
     {}},
    {"document: three clear sideways reports do not leave the zoom", 404, kNotNatural,
     {"press", "move 0 10", "move 10 1", "move 10 1", "move 10 1", "move 0 5"},
     {"analytics ZoomRotateGesture 0", "zoom state 1 mask 16", "zoom state 2 mask 16"}},
    {"document: four end it; rotation waits 0.3 s", 404, kNotNatural,
     {"press", "move 0 10", "move 10 1", "move 10 1", "move 10 1", "move 10 1", "move 10 0", "wait 300",
      "move 10 0"},
     {"analytics ZoomRotateGesture 0", "zoom state 1 mask 16", "zoom state 4 mask 16", "rotate state 1 mask 128"}},
};

class PanAndDocument : public ScriptedHandler {};

TEST_P(PanAndDocument, Script) {
  // Has to be set before the script runs, since the pan rows expect scroll lines among the rest.
  gestures->recordScrolls = true;
  EXPECT_EQ(runCase(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanAndDocument, ::testing::ValuesIn(kCases), caseName);

using FreePanStop = GestureRig;

TEST_F(FreePanStop, StopEndsTheRunningScrollAndIsNeverAClick) {
  device.settings = kNotNatural;
  gestures->recordScrolls = true;  // the checks of no output cover scrolling too
  use(402);
  setup();
  // The cast is unchecked: it relies on use(402) having made this class, and the pointer is good
  // only while handler keeps that object.
  auto* pan = static_cast<QB650xGesture_FreePan*>(handler.get());
  EXPECT_FALSE(run({"press", "move 30 0", "wait 50"}).empty());
  // Without a running timer here, the checks after the stop would pass even if the stop did
  // nothing.
  ASSERT_TRUE(pan->engine()->timerRunning());
  // The scroll's end, and no scrolling (no momentum) after it.
  EXPECT_EQ(run({"stop", "wait 100"}), (Lines{"scroll 0,0 phase 4 momentum 0"}));
  // Flag, timer and phase must all be back at rest, because the same handler takes the next press.
  EXPECT_FALSE(pan->gestureStarted());
  EXPECT_FALSE(pan->engine()->timerRunning());
  EXPECT_EQ(pan->engine()->scrollPhase(), 0);
  // A stop right after a press is no click either.
  EXPECT_EQ(run({"press", "stop"}), (Lines{}));
}

TEST(DocumentCurve, AccelerationAndAmounts) {
  // The cast cuts off the fraction, so this accepts results from 19 up to, but not including, 20.
  EXPECT_EQ(static_cast<int>(QB650xGesture_Document::applyAccelerationCurve(10)), 19);
  EXPECT_EQ(QB650xGesture_Document::applyAccelerationCurve(0), 0);
  // The sign survives the curve: -10 has to land below -19, on the other side of zero from the
  // result for 10.
  EXPECT_LT(QB650xGesture_Document::applyAccelerationCurve(-10), -19);
}

}  // namespace
}  // namespace gesturetest
