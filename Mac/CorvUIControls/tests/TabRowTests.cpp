// The tab row: one selected tab, colours by state, the action after the click, the
// cross-computer tab and the row's invisible disabling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/RMSkinnedView.h"

namespace {

using namespace CorvaneAdditions;

// Drives a tab row made of real widgets and reads back its colours, geometry, selection and
// messages. Row lays the tabs out in a window and wakes the row, which leaves the first tab
// selected, so the tests start from that state. They then act through mouse events, indexes,
// titles, the delegate or a new parent. Selection changes at once, while the action waits for the
// event loop, so the tests call processEvents before they count what was told.
std::optional<QColor> titleColour(const CorvaneHighlightedButton* tab) {
  return tab->attributedTitle().attributesAt(0).foregroundColor;
}

// The window is declared first, so it exists before the row that is made inside it. Row, label and
// tabs are held as raw pointers because Qt's parent links own them.
struct Row {
  QWidget window;
  ButtonRowView* row = new ButtonRowView(&window);
  QLabel* label = new QLabel("Tabs", row);
  std::vector<CorvaneHighlightedButton*> tabs;
  Row(std::initializer_list<const char*> titles = {"Buttons", "Pointer", "Travex"}) {
    int x = 40;
    for (const char* title : titles) {
      auto* tab = new CorvaneHighlightedButton(row);
      tab->setGeometry(x, 0, 100, 30);
      tab->setAttributedTitle(corv::ui::AttributedString(title));
      tabs.push_back(tab);
      x += 100;
    }
    row->resize(360, 30);
    // Waking comes last, when the tabs are already children with frames and titles. The three
    // default tabs start at 40, 140 and 240 and end at 340, inside the row's 360.
    row->awakeFromNib();
  }
};

class Delegate : public QObject, public ButtonRowViewDelegate {
 public:
  // Empty means that the delegate gives no answer, which is a different case from false.
  std::optional<bool> answer;
  std::optional<bool> isTravexSupported() override { return answer; }
};

TEST(TabRow, WakingSelectsTheFirstTab) {
  Row r;
  EXPECT_TRUE(r.tabs[0]->selected());
  EXPECT_EQ(titleColour(r.tabs[0]), ostrelCiano());
  EXPECT_EQ(r.tabs[0]->barColor(), ostrelCiano());
  for (int i : {1, 2}) {
    EXPECT_FALSE(r.tabs[i]->selected());
    EXPECT_EQ(titleColour(r.tabs[i]), ostrelWhite());
    EXPECT_EQ(r.tabs[i]->barColor(), ostrelDarkGray());
  }
  for (int i : {0, 1, 2}) EXPECT_EQ(r.row->buttonIndexFromButton(r.tabs[i]), i);
  // The label is a child of the row too, but it is not a tab, so it has no index and does not
  // shift theirs.
  EXPECT_EQ(r.row->buttonIndexFromButton(r.label), -1);
  // The rectangle is in the tab's own coordinates: x is 0 although the tab stands at 40 in the
  // row.
  EXPECT_EQ(r.tabs[0]->barRect(), (corv::ui::Rect{0, 27, 100, 4}));
}

// A tab whose title is wider than the tab laid out for it grows to hold its title, as do
// renamed tabs; the tabs after it move along and keep their widths, none overlaps another,
// and the row holds them all.
TEST(TabRow, EveryTabHoldsItsTitleWhole) {
  const QString longTitle = QString::fromUtf8("ポイント＆スクロール");
  Row r({"Buttons", "Pointer", "Travex"});
  std::vector<int> widths;
  // Taken before any renaming, since the later tabs are measured against the widths they were laid
  // out with.
  for (CorvaneHighlightedButton* tab : r.tabs) widths.push_back(tab->width());
  r.row->setButtonTitleAtIndex(longTitle, 0);
  // Without a title wider than its tab nothing would have to grow, and the checks below would
  // prove nothing.
  ASSERT_GT(std::ceil(r.tabs[0]->intrinsicWidth()), widths[0]) << "the title is not wider than its tab";
  r.row->setButtonTitleAtIndex(QString::fromUtf8("ボタン"), 1);
  for (std::size_t i = 0; i < r.tabs.size(); ++i) {
    SCOPED_TRACE(i);
    const CorvaneHighlightedButton* tab = r.tabs[i];
    EXPECT_GE(tab->width(), std::ceil(tab->intrinsicWidth()));
    if (i > 0) {
      // A tab grows when its title needs it but does not shrink: one laid out at 100 whose title
      // needs 60 stays at 100.
      EXPECT_EQ(tab->width(), std::max(widths[i], static_cast<int>(std::ceil(tab->intrinsicWidth()))));
      // QRect::right() is the last column inside the rectangle, so a tab at 40 with width 100 has
      // right() 139 and the next one must start at 140.
      EXPECT_EQ(tab->x(), r.tabs[i - 1]->geometry().right() + 1) << "the tabs overlap or part";
    }
    EXPECT_TRUE(r.row->rect().contains(tab->geometry())) << "the row does not hold the tab";
  }
  EXPECT_EQ(r.tabs[0]->attributedTitle().string(), longTitle);
}

TEST(TabRow, ClicksAndIndexes) {
  Row r;
  QObject target;
  std::vector<CorvaneHighlightedButton*> told;
  r.row->setTarget(&target);
  r.row->setAction([&](CorvaneHighlightedButton* tab) { told.push_back(tab); });
  r.window.show();
  QTest::mouseClick(r.tabs[1], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(r.tabs[1]->selected());
  EXPECT_FALSE(r.tabs[0]->selected());
  EXPECT_TRUE(told.empty()) << "not during the click";
  QApplication::processEvents();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], r.tabs[1]);
  // A click on the tab that is already selected tells nothing, so the count stays at 1 even after
  // the events have run.
  QTest::mouseClick(r.tabs[1], Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(told.size(), 1u);
  r.row->selectButtonWithIndex(2);
  // No tab has index 7, so this call changes nothing: tab 2 stays selected and the two calls
  // together add one message. Selecting from code does run the action, as a click does.
  r.row->selectButtonWithIndex(7);
  QApplication::processEvents();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], r.tabs[2]);
  EXPECT_EQ(r.row->currentSelection(), r.tabs[2]);
}

TEST(TabRow, CrossComputerTab) {
  struct Case {
    const char* name;
    bool withDelegate;
    std::optional<bool> answer;
    bool visible;
    bool hidden;
  };
  // Only a clear false from the delegate hides a tab that was asked to show. A missing delegate or
  // a missing answer counts as supported, and an answer of true does not override a request to
  // hide.
  const Case cases[] = {
      {"not supported", true, false, true, true},
      {"supported", true, true, true, false},
      {"delegate without an answer", true, std::nullopt, true, false},
      {"no delegate", false, std::nullopt, true, false},
      {"asked to hide", true, true, false, true},
  };
  for (const Case& c : cases) {
    Row r;
    Delegate delegate;
    delegate.answer = c.answer;
    if (c.withDelegate) r.row->setDelegate(&delegate);
    r.row->showButtonWithIndexVisible(2, c.visible);
    // The window is not shown in this test, so isVisible() would be false for every tab;
    // isHidden() tells what was asked for the tab itself.
    EXPECT_EQ(r.tabs[2]->isHidden(), c.hidden) << c.name;
  }
  // Other tabs follow the flag alone.
  Row r;
  Delegate no;
  no.answer = false;
  r.row->setDelegate(&no);
  r.row->showButtonWithIndexVisible(1, true);
  EXPECT_FALSE(r.tabs[1]->isHidden());
}

TEST(TabRow, InvisiblyDisabledTabsIgnoreHoverAndClicks) {
  Row r;
  r.window.show();
  r.row->setEnabled(false);
  // The tab still counts as enabled for Qt, so it is the row's own state that must hold back the
  // hover and the click.
  EXPECT_TRUE(r.tabs[1]->isEnabled());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), r.tabs[1]->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(r.tabs[1], &enter);
  EXPECT_EQ(titleColour(r.tabs[1]), ostrelWhite());
  QTest::mouseClick(r.tabs[1], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(r.tabs[1]->selected());
  r.row->setEnabled(true);
  // The pointer leaves and enters again, so that the colour checked comes from an enter received
  // after the row was enabled.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(r.tabs[1], &leave);
  QApplication::sendEvent(r.tabs[1], &enter);
  EXPECT_EQ(titleColour(r.tabs[1]), ostrelCiano());
}

TEST(TabRow, RenamingKeepsTheLookAndMovingAddsABackground) {
  Row r;
  r.row->setButtonTitleAtIndex("Keys", 1);
  EXPECT_EQ(r.tabs[1]->attributedTitle().string(), "Keys");
  EXPECT_EQ(titleColour(r.tabs[1]), ostrelWhite());
  // Only a plain string was passed in, so the kerning and the colour must have been carried over
  // from the old title.
  EXPECT_EQ(r.tabs[1]->attributedTitle().attributesAt(0).kerning, -0.1);
  // The count is compared with the one before the move, so backgrounds that were there already do
  // not matter.
  const auto before = r.row->findChildren<RMSkinnedView*>().size();
  QWidget other;
  r.row->setParent(&other);
  EXPECT_EQ(r.row->findChildren<RMSkinnedView*>().size(), before + 1);
}

}  // namespace
