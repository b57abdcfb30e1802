// Hotspots: corner geometry strings, outlines, the round hit circle, and hover, clicks
// and delegate messages on a fake clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "Mac/CorvUIControls/CorvaneBezierPathHotspotView.h"
#include "Mac/CorvUIControls/CorvaneImageHotspotView.h"
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace {

using namespace std::chrono_literals;
using corv::ui::HotspotCorners;

// Tests hotspots in two layers: first the functions that turn a shape string and a size into
// corners, an outline or a hit circle, then the widgets that use them. The widget tests send mouse
// events to hotspots in a small window and read the delegate's log. Time comes from a manual clock
// attached to that window and moves only when a test advances it, which lets the 300 ms click
// guard be checked to the millisecond. Delegate messages arrive through the event loop, so the log
// is complete only after processEvents().
TEST(HotspotShape, AcceptedAndRejectedStrings) {
  struct Case {
    const char* shape;
    std::optional<HotspotCorners> expected;
  };
  // Percentages are taken of the 15 passed below, so 50% is 7.5 and 20%/10% is 3 and 1.5. One
  // plain value serves all four corners; otherwise four parts are needed, each a radius or a
  // radius/offset pair, with the top-left corner first and the top-right second. Spaces, signs,
  // fractions and capital units are refused, and so is a single pair.
  const Case cases[] = {
      {"12px", HotspotCorners{{12, 12, 12, 12}, {0, 0, 0, 0}}},
      {"50%", HotspotCorners{{7.5, 7.5, 7.5, 7.5}, {0, 0, 0, 0}}},
      {"4px:4px:0px:0px", HotspotCorners{{4, 4, 0, 0}, {0, 0, 0, 0}}},
      {"0px:0px:4px:0px", HotspotCorners{{0, 0, 4, 0}, {0, 0, 0, 0}}},
      {"10px/5px:10px/5px:0px/0px:0px/0px", HotspotCorners{{10, 10, 0, 0}, {5, 5, 0, 0}}},
      {"0px/0px:0px/8px:0px/0px:0px/0px", HotspotCorners{{0, 0, 0, 0}, {0, 8, 0, 0}}},
      {"20%/10%:0px/0px:0px/0px:0px/0px", HotspotCorners{{3, 0, 0, 0}, {1.5, 0, 0, 0}}},
      {" 4px", std::nullopt},
      {"4.5px", std::nullopt},
      {"-4px", std::nullopt},
      {"4PX", std::nullopt},
      {"4px:4px:4px", std::nullopt},
      {"4px:4px:4px:4px:4px", std::nullopt},
      {"", std::nullopt},
      {"px", std::nullopt},
      {"4px/4px", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(corv::ui::parseHotspotShape(c.shape, 15), c.expected) << c.shape;
}

TEST(HotspotShape, OutlineInsetAndCorners) {
  // Line width 3 on 40 x 20: the outline rectangle is inset by 2.5, 35 x 15.
  auto outline = corv::ui::hotspotOutline("0px:0px:0px:0px", {40, 20}, 3);
  // ASSERT, because the optional is dereferenced on the next line.
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->boundingRect(), QRectF(2.5, 2.5, 35, 15));
  // 50% of R = 15 rounds every corner with radius 7.5: the corners are cut off.
  auto round = corv::ui::hotspotOutline("50%", {40, 20}, 3);
  ASSERT_TRUE(round);
  EXPECT_EQ(round->boundingRect(), QRectF(2.5, 2.5, 35, 15));
  // The corner's arc has its centre at (10, 10). The point (3, 3) is about 9.9 away from it, more
  // than the radius of 7.5, although it lies inside the bounding rectangle.
  EXPECT_FALSE(round->contains(QPointF(3, 3)));
  EXPECT_TRUE(round->contains(QPointF(20, 10)));
  // Only the top-left corner rounded: bottom-left stays square.
  auto topLeft = corv::ui::hotspotOutline("6px:0px:0px:0px", {40, 20}, 3);
  // y grows upwards here, so y 17 is near the top. The arc's centre is (8.5, 11.5), and this point
  // is about 7.8 from it, beyond the radius of 6.
  EXPECT_FALSE(topLeft->contains(QPointF(3, 17)));
  EXPECT_TRUE(topLeft->contains(QPointF(3, 3)));
  // A top-right offset slopes the top edge down to the right.
  auto sloped = corv::ui::hotspotOutline("0px/0px:0px/8px:0px/0px:0px/0px", {40, 20}, 3);
  // The top edge falls from 17.5 at the left to 9.5 at the right. At x 4 it is still about 17.2,
  // above the point's 16; at x 36 it is about 9.8, well below it.
  EXPECT_TRUE(sloped->contains(QPointF(4, 16)));
  EXPECT_FALSE(sloped->contains(QPointF(36, 16)));
  // No area, or no valid string: no outline.
  EXPECT_FALSE(corv::ui::hotspotOutline("0px:0px:0px:0px", {5, 20}, 3));
  // The size is large enough here, so only the refused fraction in the string leaves the outline
  // empty.
  EXPECT_FALSE(corv::ui::hotspotOutline("4.5px", {40, 20}, 3));
}

TEST(HotspotGeometry, RoundHitCircleAndTrackingRect) {
  const auto oval = corv::ui::hotspotOvalRect({36, 36}, 32);
  EXPECT_EQ(oval, (corv::ui::Rect{2, 2, 32, 32}));
  struct Case {
    corv::ui::Point point;
    bool inside;
  };
  // The circle has its centre at (18, 18) and a radius of 16. A distance of 15.5 is inside, but
  // exactly 16, at (18, 2), is not: the edge itself does not count.
  const Case cases[] = {{{18, 18}, true}, {{3, 3}, false}, {{18, 2.5}, true}, {{18, 2}, false}, {{33.9, 18}, true}};
  for (const Case& c : cases) EXPECT_EQ(corv::ui::hotspotCircleContains(oval, c.point), c.inside) << c.point.x << "," << c.point.y;
  // The line width moves only the origin: from 3 the rectangle runs to the full 40 and 20, which
  // leaves 37 by 17.
  EXPECT_EQ(corv::ui::hotspotTrackingRect({40, 20}, 3), (corv::ui::Rect{3, 3, 37, 17}));
}

// Each message adds one word and a space to a single string, so one comparison checks which
// messages came, in what order and how often.
class Delegate : public QObject, public CorvaneHotspotDelegate {
 public:
  void hotspotSelected(CorvaneHotspotProtocol* hotspot) override {
    log += "selected ";
    // Read during the call, which shows that the hotspot is already selected when its delegate
    // hears of it.
    selectedWhenTold = hotspot->selected();
  }
  void hotspotEntered(CorvaneHotspotProtocol*) override { log += "entered "; }
  void hotspotExited(CorvaneHotspotProtocol*) override { log += "exited "; }
  std::string log;
  bool selectedWhenTold = false;
};

class HotspotTest : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<corv::ui::ManualUIClock>();
    // The clock is attached to the window before a test puts hotspots in it, and shared ownership
    // lets the fixture advance the same clock that the window uses.
    corv::ui::UIClock::attach(window, clock);
    window.resize(200, 200);
    window.show();
  }
  // The event goes straight to the widget with no button held; the real cursor does not move, so
  // results do not depend on where it is.
  static void move(QWidget* w, QPoint p) {
    QMouseEvent event(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  static void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
  }
  std::shared_ptr<corv::ui::ManualUIClock> clock;
  QWidget window;
  Delegate delegate;
};

TEST_F(HotspotTest, OutlinedHotspotClicksAndDelegateMessages) {
  auto* hotspot = new CorvaneBezierPathHotspotView(&window);
  hotspot->setGeometry(10, 10, 40, 20);
  hotspot->setDelegate(&delegate);
  hotspot->awakeFromNib();
  EXPECT_EQ(hotspot->lineWidth(), 3);
  EXPECT_EQ(hotspot->currentColor(), CorvaneAdditions::ostrelWhite());
  ASSERT_TRUE(hotspot->path());

  struct Step {
    std::chrono::milliseconds wait;
    bool accepted;
  };
  // Each click is measured from the last accepted one.
  const Step steps[] = {{0ms, true}, {200ms, false}, {100ms, true}, {299ms, false}, {1ms, true}};
  std::optional<corv::ui::UIClock::TimePoint> lastAccepted;
  // On the clock the clicks fall at 0, 200, 300, 599 and 600 ms. The one at 200 is ignored and
  // does not restart the guard, so 300 counts; 599 is 299 ms after that and is ignored, and 600
  // counts again.
  for (const Step& step : steps) {
    clock->advance(step.wait);
    // Clears the selection left by the previous step, so that selected() below speaks for this
    // click alone.
    hotspot->setSelected(false);
    delegate.log.clear();
    QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(delegate.log, "") << "nothing inside the click's handler";
    QApplication::processEvents();
    EXPECT_EQ(delegate.log, step.accepted ? "selected " : "") << step.wait.count();
    EXPECT_EQ(hotspot->selected(), step.accepted);
    if (step.accepted) {
      EXPECT_TRUE(delegate.selectedWhenTold);
      EXPECT_EQ(hotspot->currentColor(), CorvaneAdditions::ostrelCiano());
    }
  }
}

// What the window's layout probe reads: whether a click counts now, as the click itself
// finds; a hotspot that is not hoverable still takes the click's time.
TEST_F(HotspotTest, TheGuardSaysWhenTheNextClickCounts) {
  auto* hotspot = new CorvaneBezierPathHotspotView(&window);
  hotspot->setGeometry(10, 10, 40, 20);
  hotspot->setDelegate(&delegate);
  hotspot->awakeFromNib();
  // property() gives an invalid value for an unknown name, and toBool() turns that into false.
  // This true result therefore also shows that the property exists, which the false results below
  // could not.
  EXPECT_TRUE(hotspot->property("clickGuardOver").toBool()) << "no click yet";
  hotspot->setHoverable(false);
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(hotspot->property("clickGuardOver").toBool());
  // The reset does not end the guard, which still holds 299 ms after the click. It does bring
  // hovering back: the last click below is reported, and a hotspot that is not hoverable would
  // have sent nothing.
  hotspot->resetHotspot();
  clock->advance(299ms);
  EXPECT_FALSE(hotspot->property("clickGuardOver").toBool());
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(delegate.log, "") << "the click inside the guard is ignored";
  // The ignored click at 299 ms did not start a new guard, so 1 ms more completes the 300 counted
  // from the first click.
  clock->advance(1ms);
  EXPECT_TRUE(hotspot->property("clickGuardOver").toBool());
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(delegate.log, "selected ");
  EXPECT_FALSE(hotspot->property("clickGuardOver").toBool());
}

TEST_F(HotspotTest, OutlinedHotspotHoverAndTurningHoverOff) {
  auto* hotspot = new CorvaneBezierPathHotspotView(&window);
  hotspot->setGeometry(10, 10, 40, 20);
  hotspot->setDelegate(&delegate);
  hotspot->awakeFromNib();
  move(hotspot, {5, 5});
  EXPECT_TRUE(hotspot->hovering());
  EXPECT_EQ(hotspot->currentColor(), CorvaneAdditions::ostrelCiano());
  // Turning hovering off under the pointer ends the hover without a leave event. The second call
  // changes nothing, so the log holds one exit and not two.
  hotspot->setHoverable(false);
  hotspot->setHoverable(false);
  QApplication::processEvents();
  EXPECT_EQ(delegate.log, "entered exited ");
  EXPECT_EQ(hotspot->currentColor(), CorvaneAdditions::ostrelWhite());
  // Not hoverable: a click takes the time but sends nothing and does not select.
  delegate.log.clear();
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(delegate.log, "");
  EXPECT_FALSE(hotspot->selected());
  EXPECT_TRUE(hotspot->lastClickDate());
  // An empty shape becomes the plain rectangle.
  hotspot->setShape(QString());
  EXPECT_EQ(hotspot->shape(), "0px:0px:0px:0px");
  // Unlike an empty shape, a malformed one is not replaced by the rectangle; the hotspot is left
  // without a path.
  hotspot->setShape(QString("4.5px"));
  EXPECT_FALSE(hotspot->path());
}

TEST_F(HotspotTest, RoundHotspotFollowsItsCircle) {
  auto* hotspot = new CorvaneRoundHotspotView(&window);
  hotspot->setGeometry(20, 20, 36, 36);
  hotspot->setDelegate(&delegate);
  EXPECT_EQ(hotspot->getOvalRect(), (corv::ui::Rect{2, 2, 32, 32}));
  EXPECT_EQ(hotspot->look().borderWidth, 2);
  EXPECT_EQ(hotspot->look().border, CorvaneAdditions::ostrelWhite());
  EXPECT_EQ(hotspot->look().fill, QColor(0, 0, 0, 0));
  // Half the circle's width of 32, which makes the rounded layer a full circle.
  EXPECT_EQ(hotspot->look().cornerRadius, 16);
  // A corner of the rectangle is outside the circle: no hover, no selection.
  move(hotspot, {1, 1});
  EXPECT_FALSE(hotspot->hovering());
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(1, 1));
  QApplication::processEvents();
  EXPECT_FALSE(hotspot->selected());
  EXPECT_EQ(delegate.log, "");
  // Not hoverable: still entered and left, rest look kept, still selectable.
  hotspot->setHoverable(false);
  move(hotspot, {18, 18});
  EXPECT_EQ(hotspot->look().fill, QColor(0, 0, 0, 0));
  move(hotspot, {1, 1});
  // Puts the next click beyond any guard that the click in the corner may have started.
  clock->advance(300ms);
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(18, 18));
  QApplication::processEvents();
  EXPECT_EQ(delegate.log, "entered exited selected ");
  EXPECT_TRUE(hotspot->selected());
  EXPECT_EQ(hotspot->look().fill, CorvaneAdditions::ostrelCiano());
  // Selecting again updates the layers again and tells nobody.
  const int updates = hotspot->layerUpdates();
  delegate.log.clear();
  // Both calls find the hotspot already selected. Each still refreshes the layers, hence the count
  // of 2, but neither is a click and no message follows.
  hotspot->setSelected(true);
  hotspot->setSelected(true);
  QApplication::processEvents();
  EXPECT_EQ(hotspot->layerUpdates(), updates + 2);
  EXPECT_EQ(delegate.log, "");
}

TEST_F(HotspotTest, ImageHotspotShowsItsPictures) {
  QPixmap normal(20, 20), hovered(20, 20);
  normal.fill(Qt::red);
  hovered.fill(Qt::green);
  auto* hotspot = new CorvaneImageHotspotView(normal, &window);
  hotspot->setGeometry(0, 0, 20, 20);
  hotspot->setDelegate(&delegate);
  hotspot->awakeFromNib();
  // Set after awakeFromNib(), so the hotspot has to look this picture up when the pointer enters
  // and not when it wakes.
  hotspot->hoveredImage = hovered;
  auto shown = [&] { return hotspot->image()->toImage().pixelColor(0, 0); };
  move(hotspot, {5, 5});
  EXPECT_EQ(shown(), QColor(Qt::green));
  QTest::mouseClick(hotspot, Qt::LeftButton, {}, QPoint(5, 5));
  // No events are processed before this check: the selection changes within the click, and only
  // the message to the delegate waits.
  EXPECT_TRUE(hotspot->selected());
  EXPECT_EQ(shown(), QColor(Qt::green));
  leave(hotspot);
  // The picture follows the pointer and not the selection: after the leave the normal one is back
  // although the hotspot stays selected.
  EXPECT_EQ(shown(), QColor(Qt::red));
  EXPECT_TRUE(hotspot->selected());
  hotspot->setSelected(false);
  hotspot->setSelected(true);
  hotspot->resetHotspot();
  EXPECT_FALSE(hotspot->selected());
  EXPECT_EQ(shown(), QColor(Qt::red));
  QApplication::processEvents();
  // There is one "selected", from the click. The later setSelected(true) went from unselected to
  // selected and still sent nothing, so changes made by code are not reported.
  EXPECT_EQ(delegate.log, "entered selected exited ");
}

}  // namespace
