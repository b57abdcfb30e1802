// Layout rules of the controls as tables of worked examples, in the controls' own
// bottom-left coordinates, and the one conversion to Qt's.

#include <gtest/gtest.h>

#include "Mac/CorvUIControls/ThinBarGeometry.h"
#include "Mac/CorvUIControls/UIGeometry.h"

namespace {

using corv::ui::Rect;
using corv::ui::TickMarkPosition;

// Calls the layout functions directly, rectangle in and rectangle out, without making a widget.
// Many of the tests run through a table of cases and attach the case's name or input to a failure,
// for which show() spells out a rectangle. Apart from values already converted to Qt's, y grows
// upwards, so a rectangle's y is its bottom edge. Results are compared exactly, so a changed
// rounding step or margin fails at once.
std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

TEST(Geometry, ConversionToQtFlipsTheVerticalAxis) {
  const Rect rect{10, 5, 30, 20};
  // The 100 is the height of the surrounding area: 100 - (5 + 20) = 75 is the distance from its
  // top to the rectangle's top edge. A point has no height of its own, so y 0 in an area of 50
  // becomes 50.
  const QRectF qt = corv::ui::toQt(rect, 100);
  EXPECT_EQ(qt, QRectF(10, 75, 30, 20));
  EXPECT_EQ(corv::ui::fromQt(qt, 100), rect);
  EXPECT_EQ(corv::ui::toQt(corv::ui::Point{3, 0}, 50), QPointF(3, 50));
  EXPECT_EQ(corv::ui::roundHalfAway(2.5), 3);
  // Halves go away from zero on both sides; rounding halves upwards would give -2 here.
  EXPECT_EQ(corv::ui::roundHalfAway(-2.5), -3);
}

TEST(Geometry, ThinBars) {
  struct Case {
    const char* name;
    // Holding the function as a pointer lets one table cover the knob, the track and the rule
    // beneath them.
    Rect (*bar)(const Rect&, float);
    Rect input;
    float width;
    Rect expected;
  };
  // A bar is thinned across its short side and centred: (8 - 2) / 2 = 3. With width 0 the centre
  // is 8 / 2 = 4, and x stays there when the width is raised to 1.5; a bar centred again would
  // start at 3.25.
  const Case cases[] = {
      {"vertical knob 8 wide, width 2", &corv::ui::scrollerKnobRect, {0, 10, 8, 40}, 2, {3, 10, 2, 40}},
      {"vertical track narrowed alike", &corv::ui::scrollerTrackRect, {0, 0, 8, 200}, 2, {3, 0, 2, 200}},
      {"horizontal knob lowered", &corv::ui::scrollerKnobRect, {10, 0, 40, 8}, 2, {10, 3, 40, 2}},
      {"already thin stays", &corv::ui::thinBarRect, {0, 0, 1, 40}, 2, {0, 0, 1, 40}},
      {"no sheet: knob of width 0 becomes 1.5 at the middle", &corv::ui::scrollerKnobRect, {0, 0, 8, 40}, 0,
       {4, 0, 1.5, 40}},
      {"no sheet: track of width 0 becomes 1", &corv::ui::scrollerTrackRect, {0, 0, 8, 40}, 0, {4, 0, 1, 40}},
  };
  for (const Case& c : cases) {
    const Rect actual = c.bar(c.input, c.width);
    EXPECT_EQ(actual, c.expected) << c.name << ": " << show(actual);
  }
}

TEST(Geometry, SliderTrackAndKnob) {
  struct Case {
    TickMarkPosition ticks;
    double expectedOffset;
  };
  // With no ticks the track is centred, (20 - 2) / 2 = 9. Ticks below push it up by 3 to 12, ticks
  // above push it down by 2 to 7, so the two shifts differ in size.
  const Case cases[] = {{TickMarkPosition::None, 9}, {TickMarkPosition::Below, 12}, {TickMarkPosition::Above, 7}};
  for (const Case& c : cases) {
    const Rect track = corv::ui::sliderTrackRect({0, 100, 300, 20}, 2, c.ticks);
    EXPECT_EQ(track.height, 2);
    EXPECT_EQ(track.y - 100, c.expectedOffset) << static_cast<int>(c.ticks);
  }
  // The 14-point knob is centred in its cell on both axes: 10 + (20 - 14) / 2 = 13 and (20 - 14) /
  // 2 = 3. In the next cell the offsets are 8 and 4.
  EXPECT_EQ(corv::ui::sliderKnobRect({10, 0, 20, 20}, 14), (Rect{13, 3, 14, 14}));
  EXPECT_EQ(corv::ui::sliderKnobRect({0, 0, 30, 22}, 14), (Rect{8, 4, 14, 14}));
}

}  // namespace

#include "Mac/CorvUIControls/PopupListGeometry.h"

namespace {

TEST(Geometry, PopupListWidth) {
  struct Case {
    const char* name;
    std::optional<double> minWidth, maxWidth;
    double expectedWidth;
  };
  // 120.7 loses its fraction, and 2 x 10 + 6 = 26 is added: 146. The minimum is applied before the
  // maximum, so 200 is cut back to 150.
  const Case cases[] = {
      {"widest 120.7, margin 10", std::nullopt, std::nullopt, 146},
      {"maximum 100 wins", std::nullopt, 100, 100},
      {"minimum 200", 200, std::nullopt, 200},
      {"maximum wins over minimum", 200, 150, 150},
  };
  for (const Case& c : cases) {
    const auto layout = corv::ui::popupListLayout({0, 0, 80, 30}, 120.7, 60, c.minWidth, c.maxWidth, 10, 550);
    EXPECT_EQ(layout.matrixFrame.width, c.expectedWidth) << c.name;
    EXPECT_EQ(layout.listFrame.width, c.expectedWidth) << c.name;
    EXPECT_FALSE(layout.scrolls) << c.name;
    // Cells are as wide as the widest item, at least the list width + 1.
    EXPECT_EQ(layout.cellWidth, std::max(120.0, c.expectedWidth + 1)) << c.name;
  }
  // Without items: 2 x margin + 6.
  EXPECT_EQ(corv::ui::popupListLayout({0, 0, 80, 30}, 0, 0, {}, {}, 10, 550).listFrame.width, 26);
}

TEST(Geometry, PopupListScrollsAboveTheMaximumHeight) {
  const auto layout = corv::ui::popupListLayout({0, 0, 80, 30}, 120.7, 600, {}, {}, 10, 550);
  EXPECT_TRUE(layout.scrolls);
  EXPECT_EQ(layout.contentFrame.height, 550);
  EXPECT_EQ(layout.listFrame.height, 550);
  // A scrolling list grows by the scroller and 10 points more, while the matrix keeps its width of
  // 146. Its cells are 2 points wider than that, against 1 in a list that does not scroll.
  EXPECT_EQ(layout.listFrame.width, layout.matrixFrame.width + corv::ui::kPopupScrollerWidth + 10);
  EXPECT_EQ(layout.cellWidth, 146 + 2);
  // The list hangs down from its frame's top edge, never below 0.
  EXPECT_EQ(corv::ui::popupListLayout({5, 700, 80, 30}, 10, 90, {}, {}, 10, 550).listFrame, (Rect{5, 640, 36, 90}));
  // The top edge is at 20 + 30 = 50 and the list is 90 high, so it would start at -40; y is raised
  // to 0 instead. In the case above, 700 + 30 - 90 = 640 needs no correction.
  EXPECT_EQ(corv::ui::popupListLayout({5, 20, 80, 30}, 10, 90, {}, {}, 10, 550).listFrame.y, 0);
}

TEST(Geometry, PopupItemTextAndRightImage) {
  const Rect cell{0, 0, 200, 20};
  // Text starts one point before the margin, at 10 - 1 = 9, and runs to the cell's right edge: 200
  // - 9 = 191.
  EXPECT_EQ(corv::ui::popupItemTextRect(cell, 10, std::nullopt, std::nullopt), (Rect{9, 0, 191, 20}));
  // A 16-point image in a 20-point row reserves 2 + 16 + 5 = 23 points.
  EXPECT_EQ(corv::ui::popupItemTextRect(cell, 10, 16, std::nullopt), (Rect{9, 0, 191 - 23, 20}));
  EXPECT_EQ(corv::ui::popupItemTextRect(cell, 10, 16, 100.0), (Rect{9, 0, 100 - 9 - 23 - 10, 20}));
  const Rect image = corv::ui::popupItemRightImageRect(cell, 16);
  // The image ends 7 points before the right edge, 200 - 7 - 16 = 177, and is centred in height,
  // (20 - 16) / 2 = 2.
  EXPECT_EQ(image, (Rect{177, 2, 16, 16}));
  EXPECT_EQ(cell.maxX() - image.maxX(), 7);
  EXPECT_EQ(corv::ui::popupTextOffset(10), 8);
}

TEST(Geometry, PopupClickTruncatesTowardZero) {
  struct Case {
    corv::ui::Point point;
    bool inside;
  };
  // Coordinates lose their fraction before the comparison, so -0.5 becomes 0 and counts as inside,
  // while -1 does not. At the far side 79.9 becomes 79, the last value inside a width of 80.
  const Case cases[] = {{{-0.5, 5}, true}, {{-1, 5}, false}, {{5, -0.9}, true}, {{5, -1}, false},
                        {{79.9, 5}, true}, {{80, 5}, false}, {{5, 29.5}, true}, {{5, 30}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(corv::ui::popupClickIsInside(c.point, {80, 30}), c.inside) << c.point.x << "," << c.point.y;
}

TEST(Geometry, PopupBand) {
  struct Case {
    int y;
    bool inside;
  };
  // For 100 the band runs from 60, which belongs to it, up to 88, which does not: 28 values,
  // tested on both sides of each end.
  const Case cases[] = {{59, false}, {60, true}, {75, true}, {87, true}, {88, false}};
  for (const Case& c : cases) EXPECT_EQ(corv::ui::popupBandContains(100, c.y), c.inside) << c.y;
}

}  // namespace
