// The popup button: its item string, selection, title, and opening, choosing and
// dismissing its list on a fake clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/CorvUIControls/CorvanePopupView.h"
#include "Mac/CorvUIControls/MyButtonCell.h"
#include "Mac/CorvUIControls/NSBorderlessTransparentWindow.h"
#include "Mac/CorvUIControls/PopupButtonGeometry.h"

namespace {

using namespace std::chrono_literals;

// Runs the event loop until nothing queued is left: a choice travels list -> button ->
// target, one turn of the loop each.
void drainEvents() {
  // Four turns cover the hand-overs named above with some to spare. processEvents does not wait
  // for new events, so a fixed count cannot hang.
  for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
}

TEST(PopupItems, ItemStringCases) {
  struct Case {
    const char* name;
    // An unset list and an empty one both count 0 items, but itemsList must still tell them apart
    // afterwards.
    std::optional<QString> items;
    // An empty separator falls back to the comma: "A,B,C" with "" counts 3 items.
    QString separator;
    std::function<void(CorvanePopupButtonView&)> change;
    int expectedCount;
    std::optional<QString> expectedItems;
  };
  const Case cases[] = {
      {"three items", "A,B,C", "", nullptr, 3, "A,B,C"},
      {"unset list", std::nullopt, "", nullptr, 0, std::nullopt},
      {"empty list", "", "", nullptr, 0, ""},
      {"comma and space", "A, B", "", nullptr, 2, "A, B"},
      {"adding always uses a comma", "A;B", ";", [](auto& b) { b.addItemWithTitle("C"); }, 2, "A;B,C"},
      {"adding to an empty list", "", "", [](auto& b) { b.addItemWithTitle("C"); }, 1, "C"},
      {"replacing changes every occurrence", "ab,xaby", "", [](auto& b) { b.replaceItemAtIndex(0, "Q"); }, 2,
       "Q,xQy"},
      {"replacing past the end changes nothing", "ab,xaby", "", [](auto& b) { b.replaceItemAtIndex(2, "Q"); }, 2,
       "ab,xaby"},
      {"removing all", "A,B", "", [](auto& b) { b.removeAllItems(); }, 0, ""},
  };
  for (const Case& c : cases) {
    CorvanePopupButtonView button;
    button.setItemsList(c.items);
    button.setItemSeparator(c.separator);
    // Rows without a change pass nullptr, which makes an empty std::function; calling that would
    // throw.
    if (c.change) c.change(button);
    // The count follows the separator while adding does not: "A;B" plus "C" becomes "A;B,C", which
    // split at ";" is "A" and "B,C", so still 2.
    EXPECT_EQ(button.numberOfItems(), c.expectedCount) << c.name;
    // The whole text is compared because changes act on it and not on separate items: replacing
    // item 0, "ab", in "ab,xaby" also alters the second item.
    EXPECT_EQ(button.itemsList(), c.expectedItems) << c.name;
  }
  CorvanePopupButtonView button;
  EXPECT_EQ(button.itemSeparator(), ",");
  EXPECT_EQ(button.indexOfItemWithTitle("A"), -1);
  button.setItemsList("A,B,A");
  // With duplicates the first index wins, and the next check shows that case matters.
  EXPECT_EQ(button.indexOfItemWithTitle("A"), 0);
  EXPECT_EQ(button.indexOfItemWithTitle("a"), -1);
}

// A button set up in a parent, as code makes it.
struct PlacedButton {
  QWidget window;
  // Owned by the window through setParent, so it is destroyed with the window and must not be
  // deleted here.
  CorvanePopupButtonView* button;
  explicit PlacedButton(const QString& items) {
    window.resize(400, 300);
    button = new CorvanePopupButtonView;
    button->setItemsList(items);
    button->setParent(&window);
    button->setGeometry(50, 50, 120, 30);
  }
};

TEST(PopupButtonSelection, Cases) {
  {
    PlacedButton placed("A,B,C");
    // The first item serves as the title, with a space appended, while nothing is selected: the
    // index stays -1 and there is no selected title.
    EXPECT_EQ(placed.button->title(), "A ");
    EXPECT_EQ(placed.button->selectedIndex(), -1);
    EXPECT_FALSE(placed.button->titleOfSelectedItem());
  }
  {
    PlacedButton placed("A, B");
    auto& button = *placed.button;
    // Splitting "A, B" keeps the space, so the second item is " B" and "B" does not match it.
    button.selectItemWithTitle(QString("B"));
    EXPECT_EQ(button.selectedIndex(), -1);
    // The requested text is trimmed for the match, so " A " finds "A", but the title keeps the
    // text as given plus the appended space.
    button.selectItemWithTitle(QString(" A "));
    EXPECT_EQ(button.selectedIndex(), 0);
    EXPECT_EQ(button.titleOfSelectedItem(), "A");
    EXPECT_EQ(button.title(), " A  ");
    // Selecting no title leaves the earlier selection in place.
    button.selectItemWithTitle(std::nullopt);
    EXPECT_EQ(button.selectedIndex(), 0);
  }
  {
    PlacedButton placed("A,B,C");
    auto& button = *placed.button;
    button.selectItemAtIndex(2);
    EXPECT_EQ(button.selectedIndex(), 2);
    EXPECT_EQ(button.title(), "C ");
    // The low 32 bits of 1 << 40 are zero, so an index narrowed to 32 bits would wrongly select
    // item 0.
    for (std::int64_t outside : {std::int64_t{3}, std::int64_t{-1}, std::int64_t{1} << 40}) {
      button.selectItemAtIndex(outside);
      EXPECT_EQ(button.selectedIndex(), 2) << outside;
      EXPECT_EQ(button.title(), "C ") << outside;
    }
  }
}

TEST(PopupButtonGeometry, IntrinsicWidthAndPlacement) {
  EXPECT_EQ(corv::ui::popupButtonIntrinsicWidth(5, 40.5, 10, false), 57);
  // The flag widens the button by 32, the same amount by which a left image shifts the title in
  // the drawing test below.
  EXPECT_EQ(corv::ui::popupButtonIntrinsicWidth(5, 40.5, 10, true), 57 + 32);
  // Aligned on the right edge, a list 100 wider than the button starts 92 points (plus
  // the text offset) left of the button.
  const corv::ui::Rect button{300, 400, 120, 30};
  const auto right = corv::ui::popupListWindowOrigin(button, {220, 90}, 4, true, false);
  // The list is 220 - 120 = 100 wider, which gives 300 - 92 - 4 = 204.
  EXPECT_EQ(right.x, 300 - 92 - 4);
  // Here y grows upwards and the origin is the lower left corner, so a list below the button
  // starts its own height under the button's origin: 400 - 90 = 310.
  EXPECT_EQ(right.y, 400 - 90);
  const auto up = corv::ui::popupListWindowOrigin(button, {220, 90}, 4, false, true);
  EXPECT_EQ(up.x, 296);
  // Opening upwards puts the list's lower edge on the button's upper edge, 400 + 30.
  EXPECT_EQ(up.y, 430);
  // The zone is the last 40 points of the width and includes its first point: 200 - 40 = 160 is
  // inside, 159 is not.
  EXPECT_TRUE(corv::ui::popupChoiceInAlternateZone({0, 0, 200, 50}, 160));
  EXPECT_FALSE(corv::ui::popupChoiceInAlternateZone({0, 0, 200, 50}, 159));
}

TEST(PopupButtonGeometry, DrawingWithLeftImageAndRightAlignment) {
  corv::ui::PopupButtonDrawingInput in;
  in.bounds = {0, 0, 200, 30};
  in.text = {50, 16};
  in.arrow = {10, 6};
  in.padding = 5;
  in.arrowVerticalOffset = 2;
  auto plain = corv::ui::popupButtonDrawing(in);
  EXPECT_FALSE(plain.leftImage);
  // The text is centred vertically: (30 - 16) / 2 = 7.
  EXPECT_EQ(plain.title, (corv::ui::Rect{0, 7, 50, 16}));
  // The arrow follows the text at 50 + 5 + 0.5 = 55.5. Its y starts from the centred (30 - 6) / 2
  // = 12 before the half point and the offset are applied.
  EXPECT_EQ(plain.arrowOrigin, (corv::ui::Point{55.5, 12 - 0.5 + 2}));
  in.leftImage = true;
  in.alignRight = true;
  auto right = corv::ui::popupButtonDrawing(in);
  EXPECT_EQ(right.leftImage, (corv::ui::Rect{2, 5, 25, 25}));
  // Text, padding, half point and arrow take 65.5 together, so the title starts at 32 + 200 - 65.5
  // = 166.5.
  EXPECT_EQ(right.title.x, 32 + 200 - (5 + 50 + 0.5 + 10));
  in.maxWidth = 60;
  in.intrinsicWidth = 70;
  // The intrinsic width 70 exceeds the limit 60 by 10, and the title narrows from 50 to 40.
  EXPECT_EQ(corv::ui::popupButtonDrawing(in).title.width, 40);
}

// Plays both the target and the delegate of the button. Only the opening is counted here; the
// fixture's and the tests' lambdas raise the two action counters.
class Recorder : public QObject, public CorvanePopupButtonViewDelegate {
 public:
  void pullDownDidOpen(CorvanePopupButtonView*) override { ++opened; }
  int opened = 0;
  int actions = 0;
  int alternateActions = 0;
};

// Shows a button with three items in a window whose time moves only when a test advances the
// clock. A test opens the list with buttonAction or a click, picks an item with choose, and then
// drains the event loop before it reads the recorder, since actions arrive on later turns.
class PopupButtonOpenTest : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<corv::ui::ManualUIClock>();
    placed = std::make_unique<PlacedButton>("Alpha,Beta,Gamma");
    // Attached before any list opens, so the list's dismissal guard runs on this clock.
    corv::ui::UIClock::attach(placed->window, clock);
    button().setTarget(&recorder);
    button().setDelegate(&recorder);
    button().setAction([this](CorvanePopupButtonView*) { ++recorder.actions; });
    placed->window.show();
  }
  void TearDown() override {
    // Destroyed here because the recorder, declared last, would otherwise go before the button
    // that points to it. What is still queued then runs while the recorder exists.
    placed.reset();
    drainEvents();
  }
  CorvanePopupButtonView& button() { return *placed->button; }
  // Clicks an item of the open list at a distance from the list's right edge.
  void choose(int item, int fromRightEdge) {
    CorvanePopupView* list = button().popupView();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(list, nullptr);
    MyButtonCell* cell = list->cells().at(static_cast<std::size_t>(item));
    // The zone is measured across the list, but a simulated click takes the cell's own
    // coordinates. So the point is built in the list and mapped afterwards.
    const QPoint inList(list->width() - fromRightEdge, cell->y() + cell->height() / 2);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->mapFrom(list, inList));
  }

  std::shared_ptr<corv::ui::ManualUIClock> clock;
  std::unique_ptr<PlacedButton> placed;
  Recorder recorder;
};

TEST_F(PopupButtonOpenTest, OpensBelowAndTellsTheDelegate) {
  button().buttonAction();
  ASSERT_NE(button().popupView(), nullptr);
  ASSERT_NE(button().borderlessTransparentWindow(), nullptr);
  EXPECT_TRUE(button().borderlessTransparentWindow()->isVisible());
  EXPECT_EQ(recorder.opened, 1);
  // height() is one past the button's last row, so the list starts directly under it with no gap
  // or overlap.
  const QPoint buttonBottom = button().mapToGlobal(QPoint(0, button().height()));
  EXPECT_EQ(button().borderlessTransparentWindow()->geometry().top(), buttonBottom.y());
  // A second click on the button closes the list without a choice.
  button().buttonAction();
  EXPECT_EQ(button().popupView(), nullptr);
  drainEvents();
  EXPECT_EQ(recorder.actions, 0);
}

TEST_F(PopupButtonOpenTest, EscapeRestoresTheLastSelection) {
  struct Case {
    std::int64_t selectBefore;  // -1: none
    std::int64_t expectedIndex;
    QString expectedTitle;
  };
  // The rows share one button, so the row without a selection has to come first.
  const Case cases[] = {{-1, -1, "Alpha "}, {1, 1, "Beta "}};
  for (const Case& c : cases) {
    if (c.selectBefore >= 0) button().selectItemAtIndex(c.selectBefore);
    button().buttonAction();
    QTest::keyClick(button().popupView(), Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(button().popupView(), nullptr);
    EXPECT_EQ(recorder.actions, 0);
    EXPECT_EQ(button().selectedIndex(), c.expectedIndex);
    EXPECT_EQ(button().title(), c.expectedTitle);
  }
}

TEST_F(PopupButtonOpenTest, AChoiceSendsTheActionAfterTheClick) {
  button().buttonAction();
  choose(2, 60);
  // The counter is read after the click, after one turn and after draining, which pins the action
  // to a later turn than the list's own action.
  EXPECT_EQ(recorder.actions, 0) << "not inside the click's handler";
  QApplication::processEvents();
  EXPECT_EQ(recorder.actions, 0) << "not inside the list's action either";
  drainEvents();
  EXPECT_EQ(recorder.actions, 1);
  EXPECT_EQ(button().selectedIndex(), 2);
  EXPECT_EQ(button().titleOfSelectedItem(), "Gamma");
  EXPECT_EQ(button().title(), "Gamma ");
  EXPECT_EQ(button().popupView(), nullptr);
}

TEST_F(PopupButtonOpenTest, RightEdgeZoneSendsOnlyTheAlternateAction) {
  struct Case {
    bool alternateSet;
    int fromRightEdge;
    int expectedActions, expectedAlternate;
  };
  // Within 40 points of the right edge the alternate action replaces the normal one, but only if
  // it is set; the last row shows the normal action taking over the zone.
  const Case cases[] = {{true, 20, 0, 1}, {true, 60, 1, 0}, {false, 20, 1, 0}};
  for (const Case& c : cases) {
    recorder.actions = recorder.alternateActions = 0;
    if (c.alternateSet) {
      button().setAlternateAction([this](CorvanePopupButtonView*) { ++recorder.alternateActions; });
    } else {
      // Clears what an earlier row set, since the button is kept across the rows.
      button().setAlternateAction(nullptr);
    }
    button().buttonAction();
    choose(1, c.fromRightEdge);
    drainEvents();
    EXPECT_EQ(recorder.actions, c.expectedActions) << c.alternateSet << " " << c.fromRightEdge;
    EXPECT_EQ(recorder.alternateActions, c.expectedAlternate) << c.alternateSet << " " << c.fromRightEdge;
    // The selection moves to the chosen item whichever action is sent.
    EXPECT_EQ(button().selectedIndex(), 1);
  }
}

// A click on the button closes its open list, choosing nothing, however the event loop
// turns between the click's press and its release: after the list's guard, the list
// dismisses itself for the press on a later turn, which can come before the release does.
TEST_F(PopupButtonOpenTest, AClickOnTheButtonClosesTheOpenList) {
  struct Case {
    const char* what;
    bool guardOver;
    bool loopTurnsBeforeRelease;
  };
  const Case cases[] = {
      {"within the guard, released in the same turn", false, false},
      {"within the guard, released after the loop turned", false, true},
      {"after the guard, released in the same turn", true, false},
      {"after the guard, released after the loop turned", true, true},
  };
  const auto listsShown = [] {
    int shown = 0;
    // topLevelWidgets also returns hidden windows, so both the type and the visibility are
    // checked.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<NSBorderlessTransparentWindow*>(window) && window->isVisible()) ++shown;
    return shown;
  };
  const QPoint centre = button().rect().center();
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTest::mouseClick(&button(), Qt::LeftButton, {}, centre);
    drainEvents();
    ASSERT_NE(button().popupView(), nullptr) << "a click does not open the list";
    // Adds this round's single opening to the expected total; the same total is compared again
    // after the closing click, when it must not have grown.
    EXPECT_EQ(recorder.opened, ++opened);
    // 300 ms is the full length of the guard, so the press that follows counts as an outside click
    // for the list.
    if (c.guardOver) clock->advance(300ms);
    QTest::mousePress(&button(), Qt::LeftButton, {}, centre);
    if (c.loopTurnsBeforeRelease) drainEvents();
    QTest::mouseRelease(&button(), Qt::LeftButton, {}, centre);
    drainEvents();
    EXPECT_EQ(button().popupView(), nullptr) << "the list stays open";
    EXPECT_EQ(listsShown(), 0);
    EXPECT_EQ(recorder.opened, opened) << "the click opened the list again";
    EXPECT_EQ(recorder.actions, 0);
    EXPECT_EQ(button().title(), "Alpha ");
  }
}

TEST_F(PopupButtonOpenTest, OutsideClickWithinTheGuardKeepsTheListOpen) {
  button().buttonAction();
  // The point lies in the far corner of the 400 by 300 window, well away from the button, which
  // covers 50 to 170 by 50 to 80.
  QTest::mouseClick(&placed->window, Qt::LeftButton, {}, QPoint(390, 290));
  drainEvents();
  EXPECT_NE(button().popupView(), nullptr);
  clock->advance(300ms);
  QTest::mouseClick(&placed->window, Qt::LeftButton, {}, QPoint(390, 290));
  drainEvents();
  EXPECT_EQ(button().popupView(), nullptr);
  EXPECT_EQ(recorder.actions, 0);
}

}  // namespace
