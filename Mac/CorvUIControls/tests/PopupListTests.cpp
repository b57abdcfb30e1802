// The popup list on a fake clock: outside clicks, the 0.3 s guard, Escape, modal mode,
// choices, and the action arriving only after the event that caused it was handled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/MyButtonCell.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace {

using namespace std::chrono_literals;

// Drives a popup list inside a plain window, with time taken from a manual clock. The fixture arms
// the list's monitors, then each test sends presses or keys to the window, or clicks a cell, and
// looks at three results: whether monitors remain, how often the delegate was told, and which tag
// the action carried. A dismissal removes the monitors and tells the delegate at once, while the
// action waits for a turn of the event loop, so tests must process events before they read it.
class RecordingDelegate : public QObject, public CorvaneRectangularPopupViewDelegate {
 public:
  void popupDidDismiss(CorvaneRectangularPopupView*) override { ++dismissals; }
  int dismissals = 0;
};

class PopupListTest : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<corv::ui::ManualUIClock>();
    // The clock has to be in place before the list is created and armed, as the guard is timed
    // with it.
    corv::ui::UIClock::attach(window, clock);
    window.resize(400, 400);
    // The window is the parent and deletes the list. "Beta" is passed as the current title, which
    // the hover test relies on.
    list = new CorvanePopupView(corv::ui::Rect{20, 300, 80, 30}, {"Alpha", "Beta", "Gamma"}, std::nullopt,
                                std::nullopt, "CorvText-Regular", 15, 6, 550, {}, {}, QColor(0, 0, 0), "Beta", &window);
    list->setTarget(&target);
    list->setAction([this](CorvanePopupView* sender) {
      ++actions;
      lastTag = sender->selectedTag();
    });
    list->setDelegate(&delegate);
    window.show();
    // Installs the monitors and starts the guard, so every test begins at time zero of the 300 ms.
    list->setRoundedPopupViewAllowDismissing(1);
  }

  // A left press at a point of the list's own Qt coordinates, delivered to the window.
  void pressAt(QPointF inList) {
    const QPointF inWindow = list->mapTo(&window, inList);
    const QPointF global = inWindow + QPointF(window.mapToGlobal(QPoint(0, 0)));
    QMouseEvent press(QEvent::MouseButtonPress, inWindow, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the window, even for a point inside the list. No hit testing takes place,
    // so a cell never receives it as a click.
    QApplication::sendEvent(&window, &press);
  }
  void key(Qt::Key k) { QTest::keyClick(&window, k); }

  std::shared_ptr<corv::ui::ManualUIClock> clock;
  QWidget window;
  QObject target;
  RecordingDelegate delegate;
  CorvanePopupView* list = nullptr;
  int actions = 0;
  // Starts at a value that no test expects, so a tag of -1 can only have come from the action.
  std::int64_t lastTag = 99;
};

TEST_F(PopupListTest, OutsideClickDismissesOnlyAfterTheGuard) {
  pressAt({-20, -20});
  QApplication::processEvents();
  EXPECT_TRUE(list->hasMonitors());
  EXPECT_EQ(actions, 0);

  // One millisecond before the end the press is still ignored. It does not restart the guard
  // either, because 1 ms more is enough for the next press to count.
  clock->advance(299ms);
  pressAt({-20, -20});
  QApplication::processEvents();
  EXPECT_TRUE(list->hasMonitors());

  clock->advance(1ms);
  pressAt({-20, -20});
  EXPECT_FALSE(list->hasMonitors());
  EXPECT_EQ(delegate.dismissals, 1);
  EXPECT_EQ(actions, 0) << "the action waits for the event loop";
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
  // A dismissal without a choice reports the tag -1.
  EXPECT_EQ(lastTag, -1);
  EXPECT_EQ(list->reasonForDismissing(), CorvaneRectangularPopupView::kDismissedByOutsideClick);
}

// What the window's layout probe reads: whether an outside click counts now, as the click
// itself finds.
TEST_F(PopupListTest, TheGuardSaysWhenAnOutsideClickCounts) {
  EXPECT_FALSE(list->property("clickGuardOver").toBool());
  clock->advance(299ms);
  EXPECT_FALSE(list->property("clickGuardOver").toBool());
  pressAt({-20, -20});
  EXPECT_TRUE(list->hasMonitors());
  clock->advance(1ms);
  EXPECT_TRUE(list->property("clickGuardOver").toBool());
  pressAt({-20, -20});
  EXPECT_FALSE(list->hasMonitors());
  EXPECT_FALSE(list->property("clickGuardOver").toBool()) << "no monitor, no click to count";
  list->setRoundedPopupViewAllowDismissing(1);
  EXPECT_FALSE(list->property("clickGuardOver").toBool()) << "a new monitor restarts the guard";
}

TEST_F(PopupListTest, ClicksOnTheEdgesOfTheList) {
  struct Case {
    QPointF point;  // in the list's Qt coordinates
    bool dismisses;
  };
  // The right and lower edges are exclusive: a press at w - 1 is inside, one at w is outside and
  // dismisses.
  const double w = list->width(), h = list->height();
  const Case cases[] = {
      {{0, 0}, false}, {{-1, 5}, true}, {{5, h - 1}, false}, {{5, h}, true}, {{w - 1, 5}, false}, {{w, 5}, true},
  };
  for (const Case& c : cases) {
    list->setRoundedPopupViewAllowDismissing(1);  // a new monitor restarts the guard
    clock->advance(300ms);
    // The counter runs on through the rows, so only the difference belongs to this press.
    const int before = delegate.dismissals;
    pressAt(c.point);
    EXPECT_EQ(delegate.dismissals - before, c.dismisses ? 1 : 0) << c.point.x() << "," << c.point.y();
    // A press inside leaves the monitors installed; removing them gives the next row the same
    // start as after a dismissal.
    list->removeMonitors();
  }
}

TEST_F(PopupListTest, EscapeDismissesOtherKeysDoNot) {
  key(Qt::Key_A);
  EXPECT_TRUE(list->hasMonitors());
  pressAt({-20, -20});  // inside the guard: also nothing
  clock->advance(1s);
  key(Qt::Key_Escape);
  EXPECT_FALSE(list->hasMonitors());
  EXPECT_EQ(list->reasonForDismissing(), CorvaneRectangularPopupView::kDismissedByEscape);
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(lastTag, -1);
}

TEST_F(PopupListTest, ModalIgnoresEverything) {
  list->setModal(true);
  // The guard is over by now, so only modal mode can be what keeps the list open.
  clock->advance(1s);
  pressAt({-20, -20});
  key(Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(list->hasMonitors());
  EXPECT_EQ(delegate.dismissals, 0);
  EXPECT_EQ(actions, 0);
}

// A popup made ahead of its first show (or faded out) keeps its monitors but is not on the
// screen: the press that opens it does not end it.
TEST_F(PopupListTest, APopupNotOnTheScreenIsNotDismissedByAPress) {
  list->hide();
  clock->advance(1s);
  pressAt({-20, -20});
  QApplication::processEvents();
  EXPECT_TRUE(list->hasMonitors());
  EXPECT_EQ(delegate.dismissals, 0);
  list->show();
  // The clock has not moved since the hidden press, so being shown again is all that changes the
  // outcome.
  pressAt({-20, -20});
  EXPECT_EQ(delegate.dismissals, 1) << "shown again, an outside press ends it";
}

TEST_F(PopupListTest, ChoosingAnItemSendsItsIndexOnce) {
  // An ASSERT, because the click below indexes the third cell.
  ASSERT_EQ(list->cells().size(), 3u);
  clock->advance(1s);
  QTest::mouseClick(list->cells()[2], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(lastTag, 2);
  EXPECT_EQ(list->selectedString(), "Gamma");
  EXPECT_FALSE(list->hasMonitors());
  // A later click outside finds no monitor: no second action.
  pressAt({-20, -20});
  QApplication::processEvents();
  EXPECT_EQ(actions, 1);
}

TEST_F(PopupListTest, ActionIsDroppedWhenTheTargetIsGone) {
  auto* shortLived = new QObject;
  list->setTarget(shortLived);
  list->dismissPopupView();
  // Deleted after the dismissal has queued the action but before the loop delivers it. The action
  // captures the fixture and not the target, so it would still raise the counter if it ran.
  delete shortLived;
  QApplication::processEvents();
  EXPECT_EQ(actions, 0);
}

TEST_F(PopupListTest, HoverHighlightsOneCellAndMarksTheCurrentItemAgainOnExit) {
  list->setDefaultItemBackgroundColor(QColor(0, 0, 0));
  list->setHighlightedItemBackgroundColor(QColor(10, 10, 10));
  list->setItemColor(CorvaneAdditions::ostrelWhite());
  auto cells = list->cells();
  cells[0]->mouseEntered();
  EXPECT_EQ(cells[0]->backgroundColor, QColor(10, 10, 10));
  EXPECT_EQ(cells[0]->attributedTitle().runs()[0].attributes.foregroundColor, CorvaneAdditions::ostrelCiano());
  // Entered without an exit from the first cell, which must lose its highlight all the same.
  cells[2]->mouseEntered();
  EXPECT_EQ(cells[0]->backgroundColor, QColor(0, 0, 0));
  EXPECT_EQ(cells[2]->backgroundColor, QColor(10, 10, 10));
  cells[2]->mouseExited();
  EXPECT_EQ(cells[2]->backgroundColor, QColor(0, 0, 0));
  EXPECT_EQ(cells[2]->attributedTitle().runs()[0].attributes.foregroundColor, CorvaneAdditions::ostrelWhite());
  // "Beta", the current title, is marked in cyan again.
  EXPECT_EQ(cells[1]->attributedTitle().runs()[0].attributes.foregroundColor, CorvaneAdditions::ostrelCiano());
}

TEST_F(PopupListTest, CheckPopupViewBand) {
  // The height is fixed because the band is checked in absolute numbers: at 100 it runs from 60 up
  // to, but not including, 88.
  list->resize(list->width(), 100);
  EXPECT_FALSE(list->checkPopupView(59));
  EXPECT_TRUE(list->checkPopupView(60));
  EXPECT_TRUE(list->checkPopupView(87));
  EXPECT_FALSE(list->checkPopupView(88));
}

}  // namespace
