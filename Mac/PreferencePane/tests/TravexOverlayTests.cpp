// The screen-edge overlay: a window that floats above everything and lets input through,
// and its bars, whose side bars end where a shown top or bottom bar begins.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "Mac/PreferencePane/Pages/Travex/PHighlightingOverlayWindowController.h"

namespace prefpane {
namespace {

// Creates the overlay controller, whose window is up at once, and checks the window's flags and
// geometry, then the bars. Bars are switched by edge name through showBridgeForEdge(), and each
// call may change the margins of the side bars, so those are compared after every step. The bars'
// state lives in the controller.
TEST(TravexOverlay, TheWindowFloatsOverThePrimaryScreenAndTakesNoInput) {
  PHighlightingOverlayWindowController overlay;
  PHighlightingOverlayWindow* window = overlay.window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  const Qt::WindowFlags flags = window->windowFlags();
  for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowTransparentForInput, Qt::WindowStaysOnTopHint,
                              Qt::WindowDoesNotAcceptFocus})
    EXPECT_TRUE(flags.testFlag(flag)) << flag;
  // Qt's window types share bits with one another, so the type is masked out and compared whole
  // instead of being tested as a flag.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_TRUE(QGuiApplication::primaryScreen());
  EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(window->windowOpacity(), 1.0);
}

TEST(TravexOverlay, SideBarsEndWhereAShownTopOrBottomBarBegins) {
  // The margin a side bar gets at an end where a top or bottom bar is shown.
  const int t = PHighlightingOverlayWindowController::kBarThickness;
  struct Step {
    const char* edge;
    bool show;
    // The four margins expected after this step, not the change it makes.
    int leftTop, leftBottom, rightTop, rightBottom;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A margin changes only for a side bar that is shown: with left up, "top" sets its upper margin
  // to t while the hidden right bar stays at 0. Showing "right" after "bottom" gives t at once, so
  // the order of the calls does not matter.
  const Case cases[] = {
      {"left and top, then top off", {{"left", true, 0, 0, 0, 0}, {"top", true, t, 0, 0, 0}, {"top", false, 0, 0, 0, 0}}},
      {"bottom and right", {{"bottom", true, 0, 0, 0, 0}, {"right", true, 0, 0, 0, t}}},
      {"all four", {{"left", true, 0, 0, 0, 0}, {"right", true, 0, 0, 0, 0}, {"top", true, t, 0, t, 0},
                    {"bottom", true, t, t, t, t}}},
      {"other texts change no bar", {{"top", true, 0, 0, 0, 0}, {"Left", true, 0, 0, 0, 0}, {"", true, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // A new controller per case, since shown bars carry over from step to step.
    PHighlightingOverlayWindowController overlay;
    for (const Step& s : c.steps) {
      overlay.showBridgeForEdge(s.edge, s.show);
      EXPECT_EQ(overlay.leftBridgeTopContraint, s.leftTop) << c.name << " " << s.edge;
      EXPECT_EQ(overlay.leftBridgeBottomContraint, s.leftBottom) << c.name << " " << s.edge;
      EXPECT_EQ(overlay.rightBridgeTopContraint, s.rightTop) << c.name << " " << s.edge;
      EXPECT_EQ(overlay.rightBridgeBottomContraint, s.rightBottom) << c.name << " " << s.edge;
    }
    // "Left" with a capital is not an edge name, so the left bar stays hidden while "top" took
    // effect.
    if (std::string(c.name) == "other texts change no bar") {
      EXPECT_TRUE(overlay.leftBridge->isHidden());
      EXPECT_FALSE(overlay.topBridge->isHidden());
    }
    // The left bar's extent follows its ends.
    EXPECT_EQ(overlay.leftBridge->y(), overlay.leftBridgeTopContraint) << c.name;
    // With all four bars shown, the height is the window's less t at the top and t at the bottom.
    EXPECT_EQ(overlay.leftBridge->height(),
              overlay.window()->height() - overlay.leftBridgeTopContraint - overlay.leftBridgeBottomContraint)
        << c.name;
  }
}

}  // namespace
}  // namespace prefpane
