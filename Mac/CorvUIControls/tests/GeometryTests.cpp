// Layout rules of the controls as tables of worked examples, in the controls' own
// bottom-left coordinates, and the one conversion to Qt's.

#include <gtest/gtest.h>

#include "Mac/CorvUIControls/ThinBarGeometry.h"
#include "Mac/CorvUIControls/UIGeometry.h"

namespace {

using corv::ui::Rect;
using corv::ui::TickMarkPosition;

std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

TEST(Geometry, ConversionToQtFlipsTheVerticalAxis) {
  const Rect rect{10, 5, 30, 20};
  const QRectF qt = corv::ui::toQt(rect, 100);
  EXPECT_EQ(qt, QRectF(10, 75, 30, 20));
  EXPECT_EQ(corv::ui::fromQt(qt, 100), rect);
  EXPECT_EQ(corv::ui::toQt(corv::ui::Point{3, 0}, 50), QPointF(3, 50));
  EXPECT_EQ(corv::ui::roundHalfAway(2.5), 3);
  EXPECT_EQ(corv::ui::roundHalfAway(-2.5), -3);
}

TEST(Geometry, ThinBars) {
  struct Case {
    const char* name;
    Rect (*bar)(const Rect&, float);
    Rect input;
    float width;
    Rect expected;
  };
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
  const Case cases[] = {{TickMarkPosition::None, 9}, {TickMarkPosition::Below, 12}, {TickMarkPosition::Above, 7}};
  for (const Case& c : cases) {
    const Rect track = corv::ui::sliderTrackRect({0, 100, 300, 20}, 2, c.ticks);
    EXPECT_EQ(track.height, 2);
    EXPECT_EQ(track.y - 100, c.expectedOffset) << static_cast<int>(c.ticks);
  }
  EXPECT_EQ(corv::ui::sliderKnobRect({10, 0, 20, 20}, 14), (Rect{13, 3, 14, 14}));
  EXPECT_EQ(corv::ui::sliderKnobRect({0, 0, 30, 22}, 14), (Rect{8, 4, 14, 14}));
}

}  // namespace
