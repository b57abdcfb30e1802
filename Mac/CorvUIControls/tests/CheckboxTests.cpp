// The check box: pointer looks, secondary clicks, state colours and the wrapped title.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include "PointerEvents.h"

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace {

using namespace CorvaneAdditions;


// Hovering an enabled box changes image and text colour, and leaving restores both, even with the
// box checked.
TEST(Checkbox, PointerLooks) {
  CorvaneCheckboxView box;
  box.setTitleHonoringStyleSettings("Smooth scrolling");
  box.setState(CorvaneCheckboxView::On);
  EXPECT_EQ(box.imageName(), "check-box");
  sendEnter(&box);
  EXPECT_EQ(box.imageName(), "empty-checkbox-hover");
  EXPECT_EQ(box.checkboxTextColor(), ostrelCiano());
  sendLeave(&box);
  EXPECT_EQ(box.imageName(), "check-box");
  EXPECT_EQ(box.checkboxTextColor(), ostrelWhite());
  // Disabled: only the hovered flag follows the pointer.
  box.setEnabled(false);
  // Read after disabling, so the check is that the pointer changes nothing, whatever colour a
  // disabled box has.
  const auto colour = box.checkboxTextColor();
  sendEnter(&box);
  EXPECT_TRUE(box.hovered());
  EXPECT_EQ(box.imageName(), "check-box");
  EXPECT_EQ(box.checkboxTextColor(), colour);
  sendLeave(&box);
  EXPECT_FALSE(box.hovered());
}

// A right press moves Mixed to On and On to Off, but needs both the ambidextrous flag and an
// enabled box; without either, state and action count stay put.
TEST(Checkbox, SecondaryClick) {
  struct Case {
    bool ambidextrous;
    bool enabled;
    CorvaneCheckboxView::State before, after;
    int actions;
  };
  const Case cases[] = {
      {true, true, CorvaneCheckboxView::Mixed, CorvaneCheckboxView::On, 1},
      {true, true, CorvaneCheckboxView::On, CorvaneCheckboxView::Off, 1},
      {false, true, CorvaneCheckboxView::Off, CorvaneCheckboxView::Off, 0},
      {true, false, CorvaneCheckboxView::Off, CorvaneCheckboxView::Off, 0},
  };
  for (const Case& c : cases) {
    CorvaneCheckboxView box;
    QObject target;
    int actions = 0;
    box.setTarget(&target);
    box.setAction([&](CorvaneCheckboxView*) { ++actions; });
    box.CheckboxAmbidextrous = c.ambidextrous;
    box.setEnabled(c.enabled);
    box.setState(c.before);
    box.resize(100, 20);
    // A press without a release is sent, so the state has to change on the press itself.
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(box.state(), c.after);
    EXPECT_EQ(actions, 0) << "never inside the click's handler";
    QApplication::processEvents();
    // Processing events delivers the waiting action; the last two cases expect 0, proving that a
    // refused click queues none.
    EXPECT_EQ(actions, c.actions);
  }
}

// Disabling turns the text gray in all cases; enabling then picks the colour from the state and
// the flag.
TEST(Checkbox, EnablingColours) {
  struct Case {
    CorvaneCheckboxView::State state;
    bool doNotHighlight;
    QColor expected;
  };
  const Case cases[] = {{CorvaneCheckboxView::On, false, ostrelCiano()},
                        {CorvaneCheckboxView::On, true, ostrelWhite()},
                        {CorvaneCheckboxView::Off, false, ostrelWhite()}};
  for (const Case& c : cases) {
    CorvaneCheckboxView box;
    box.setState(c.state);
    // Set after the state, so the flag is tested through the colour chosen on enabling, not
    // through setState.
    box.doNotHighlightOnSetState = c.doNotHighlight;
    box.setEnabled(false);
    EXPECT_EQ(box.checkboxTextColor(), ostrelGray());
    box.setEnabled(true);
    EXPECT_EQ(box.checkboxTextColor(), c.expected);
  }
}

// Compares the box's size with the title's own measurements instead of fixed heights, since text
// sizes depend on the fonts at hand.
TEST(Checkbox, TitleWrapsWithinTheWidthRule) {
  CorvaneCheckboxView box;
  box.setTitleHonoringStyleSettings("A long explanation next to the box that needs more than one line to be read");
  box.widthConstraint = CorvaneCheckboxView::WidthConstraint{200, false};
  // 200 less the offset 6 and the 16-point box: laid out in 178 points.
  const QSizeF wrapped = box.attributedTitle().sizeForWidth(178);
  const QSizeF size = box.intrinsicContentSize();
  // The box is half a point taller than its wrapped title.
  EXPECT_EQ(size.height(), wrapped.height() + 0.5);
  EXPECT_LE(wrapped.width(), 178);
  // Taller than the title laid out without a width limit, which shows that it really wrapped;
  // otherwise the height check above could pass on a single line.
  EXPECT_GT(wrapped.height(), box.attributedTitle().size().height());
  // setTitle alone leaves the style's font out until the styled setter is used.
  box.setTitle("Plain");
  EXPECT_FALSE(box.attributedTitle().attributesAt(0).font);
  box.setTitleHonoringStyleSettings("Styled");
  EXPECT_TRUE(box.attributedTitle().attributesAt(0).font);
}

}  // namespace
