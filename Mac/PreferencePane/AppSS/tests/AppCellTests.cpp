// The application cells: their frames, hover rules, delete button and check box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/AppSS/AppSSTableView.h"
#include "Mac/PreferencePane/AppSS/QBUIAppCheckBoxCellView.h"
#include "Mac/PreferencePane/AppSS/QBUIAppSSTableCellView.h"
#include "Mac/PreferencePane/AppSS/QBUIBadge.h"
#include "Mac/PreferencePane/AppSS/QBUISeparatorRowTableCellView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"

namespace prefpane {
namespace {

using namespace appcells;

// Gives each test a three-row table, two hover registries and the log lines caught so far. Cells
// made by profileCell() belong to the table; cells a test makes on its stack are gone before the
// fixture's members are.
class AppCellTest : public ::testing::Test {
 protected:
  AppCellTest() {
    setPaneLogSink([this](const std::string& tag, unsigned level, const std::string& line) {
      // Keeps only untagged lines of level 3; traced() then compares whole lines, so an expected
      // text must match to the letter.
      if (tag == "Untagged" && level == 3) traces.push_back(line);
    });
    table.resize(300, 400);
    table.setRowCount(3);
  }
  // The sink writes to traces, which is destroyed right after this body and before the table with
  // its cells. Taking the sink away first keeps a late log line from reaching a vector that is
  // gone.
  ~AppCellTest() override { setPaneLogSink({}); }

  QBUIAppSSTableCellView* profileCell(int row, const QString& name, bool withDelete = true) {
    // The table takes the cell over in setCellWidget, so the tests never delete it.
    auto* cell = new QBUIAppSSTableCellView(QRect(0, 0, 300, 48), &table, rows, "profile", withDelete);
    cell->setText(name);
    // The tag is the row number here; a negative one would keep the delete button hidden.
    cell->setTag(row);
    table.setCellWidget(row, 0, cell);
    return cell;
  }
  bool traced(const std::string& text) const {
    return std::find(traces.begin(), traces.end(), text) != traces.end();
  }

  // What the test's rows are made with, as a popup or a tour makes its own (they outlive
  // the table's rows).
  QBUIAppSSTableCellView::HoverRegistry rows;
  // Both registries stand before the table because members are destroyed in reverse order: the
  // cells go while the registries they were handed still exist.
  QBUIAppBasicCellView::HoverRegistry basicRows;
  AppSSTableView table;
  std::vector<std::string> traces;
};

TEST_F(AppCellTest, ProfileCellFramesAndWidening) {
  QBUIAppSSTableCellView cell(QRect(0, 0, 300, 48), nullptr, rows, "profile", true);
  // Centred in the row's height: (48 - 32) / 2 = 8.
  EXPECT_EQ(cell.imageView()->geometry(), QRect(0, 8, 32, 32));
  EXPECT_EQ(cell.deleteButton()->geometry(), QRect(265, 16, 17, 17));
  // The name runs from 42 to the delete button's left edge: 265 - 42 = 223.
  EXPECT_EQ(cell.textField()->geometry(), QRect(42, 15, 223, 18));
  EXPECT_TRUE(cell.deleteButton()->isHidden());
  EXPECT_TRUE(traced("-- in table view with frame: (0.000000, 0.000000, 0.000000, 0.000000)"));
  cell.setFrame(QRect(0, 0, 400, 48));
  // The button keeps its distance of 35 from the right edge, 400 - 35 = 365, and the name takes up
  // the 100 points gained.
  EXPECT_EQ(cell.deleteButton()->x(), 365);
  EXPECT_EQ(cell.textField()->width(), 323);
  cell.setFrame(QRect(0, 0, 400, 60));
  // A change of height alone must not move the button sideways.
  EXPECT_EQ(cell.deleteButton()->x(), 365);
  cell.setHasImage(false);
  // Without a picture the name moves to the left edge but keeps its width of 323.
  EXPECT_EQ(cell.textField()->x(), 0);
  EXPECT_EQ(cell.textField()->width(), 323);

  QBUIAppSSTableCellView plain(QRect(0, 0, 300, 48), nullptr, rows, "app", false);
  EXPECT_EQ(plain.deleteButton(), nullptr);
  // With no delete button the name reaches the row's end: 300 - 42 = 258.
  EXPECT_EQ(plain.textField()->width(), 258);
}

TEST_F(AppCellTest, OneHoveredCellPerTable) {
  QBUIAppSSTableCellView* a = profileCell(0, "Alpha");
  QBUIAppSSTableCellView* b = profileCell(1, "Beta");
  a->mouseEntered();
  EXPECT_FALSE(a->deleteButton()->isHidden());
  EXPECT_EQ(a->textColor(), cyan());
  EXPECT_EQ(a->deleteButton()->xColor(), cyan());
  EXPECT_EQ(a->deleteButton()->color(), black());
  // Emptied so that a line found below can only come from the calls that follow.
  traces.clear();
  a->mouseEntered();
  // A second entry without an exit between is traced, not treated as a new hover.
  EXPECT_TRUE(traced("-- already hovering over this cell."));
  // B entered while A missed its exit: A leaves first.
  b->mouseEntered();
  EXPECT_TRUE(traced("-- previous cell (Alpha) did not receive mouseExited event."));
  EXPECT_TRUE(a->deleteButton()->isHidden());
  EXPECT_EQ(a->textColor(), white());
  // Grey after an exit, unlike the white X of a button that was never hovered.
  EXPECT_EQ(a->deleteButton()->xColor(), grey());
  EXPECT_EQ(rows.hovered(&table), b);
  b->mouseExited();
  EXPECT_EQ(rows.hovered(&table), nullptr);
}

// A cell tells the registry its maker handed it and no other: a cell another maker made
// (another popup, a tour) entering the same table sends the first no exit, and each
// registry names its own cell.
TEST_F(AppCellTest, ACellTellsTheRegistryItsMakerHandedIt) {
  QBUIAppSSTableCellView* alpha = profileCell(0, "Alpha");
  QBUIAppSSTableCellView::HoverRegistry anotherMakers;
  // Declared after its registry, so it is destroyed before it.
  QBUIAppSSTableCellView beta(QRect(0, 0, 300, 48), &table, anotherMakers, "profile", true);
  beta.setText("Beta");
  alpha->mouseEntered();
  traces.clear();
  beta.mouseEntered();
  EXPECT_FALSE(traced("-- previous cell (Alpha) did not receive mouseExited event."));
  EXPECT_EQ(alpha->textColor(), cyan()) << "the other maker's cell made this one leave";
  // Both registries are asked about the same table, yet each answers with its own cell.
  EXPECT_EQ(rows.hovered(&table), alpha);
  EXPECT_EQ(anotherMakers.hovered(&table), &beta);
  beta.mouseExited();
  EXPECT_EQ(rows.hovered(&table), alpha);
  EXPECT_EQ(anotherMakers.hovered(&table), nullptr);
  alpha->mouseExited();
}

TEST_F(AppCellTest, NegativeTagNeverShowsTheDeleteButtonButTheNameTurnsCyan) {
  QBUIAppSSTableCellView* cell = profileCell(0, "Alpha");
  cell->setTag(-1);
  // The trace carries the name, so setText() has to come before setTag() for it to read this way.
  EXPECT_TRUE(traced("[QBUIAPPSSTableCellView - setTag] - tag is (-1) for (Alpha)"));
  cell->mouseEntered();
  // The tag governs the button only; the hover colour does not depend on it.
  EXPECT_TRUE(cell->deleteButton()->isHidden());
  EXPECT_EQ(cell->textColor(), cyan());
  cell->mouseExited();
}

TEST_F(AppCellTest, LeavingTheSelectedRowKeepsItCyan) {
  QBUIAppSSTableCellView* a = profileCell(0, "Alpha");
  QBUIAppSSTableCellView* b = profileCell(1, "Beta");
  // Row 0 is selected before the pointer comes, so Alpha's exit has to tell a selected row from a
  // plain one. Beta, in row 1, goes through the same steps as the counter-example and returns to
  // white.
  table.selectRowQuietly(0);
  a->mouseEntered();
  a->mouseExited();
  EXPECT_EQ(a->textColor(), cyan());
  b->mouseEntered();
  b->mouseExited();
  EXPECT_EQ(b->textColor(), white());
}

TEST_F(AppCellTest, ADisabledCellDoesNotFollowThePointer) {
  QBUIAppSSTableCellView* cell = profileCell(0, "Alpha");
  cell->setEnabled(false);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The event is sent through Qt instead of calling mouseEntered(), since the way from the event
  // to the hover rule is what is under test. The same event is sent again once the cell is
  // enabled.
  QApplication::sendEvent(cell, &enter);
  EXPECT_EQ(rows.hovered(&table), nullptr);
  EXPECT_TRUE(cell->deleteButton()->isHidden());
  cell->setEnabled(true);
  QApplication::sendEvent(cell, &enter);
  EXPECT_EQ(rows.hovered(&table), cell);
  cell->mouseExited();
}

// Keeps the clicked cells in order of arrival, so a test can check both how many calls came and
// for which cell. It does not own them.
class RecordingDeleteDelegate : public QBUIAppSSTableCellViewDelegate {
 public:
  void deleteButtonWasClickedOnCell(QBUIAppSSTableCellView* cell) override { clicked.push_back(cell); }
  std::vector<QBUIAppSSTableCellView*> clicked;
};

TEST_F(AppCellTest, PressingTheDeleteButtonAndReleasingElsewhereSendsOnceAfterTheRelease) {
  QBUIAppSSTableCellView* cell = profileCell(0, "Alpha");
  RecordingDeleteDelegate delegate;
  cell->setDelegate(&delegate);
  // The button is hidden until the pointer enters the cell, so it is shown by hand.
  cell->deleteButton()->show();
  QTest::mousePress(cell->deleteButton(), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_EQ(cell->deleteButton()->color(), darkGrey());
  // The point lies far outside the 17 by 17 button; the release counts all the same.
  QTest::mouseRelease(cell->deleteButton(), Qt::LeftButton, {}, QPoint(200, 30));
  EXPECT_TRUE(delegate.clicked.empty());  // on a later turn
  QApplication::processEvents();
  // A second turn gives a further queued call the chance to arrive, so the single entry below
  // means it was sent once.
  QApplication::processEvents();
  ASSERT_EQ(delegate.clicked.size(), 1u);
  EXPECT_EQ(delegate.clicked[0], cell);
  EXPECT_EQ(cell->deleteButton()->actionsSent(), 1);
  // Without a delegate a click does nothing.
  cell->setDelegate(nullptr);
  cell->deleteButtonWasClicked();
  EXPECT_EQ(delegate.clicked.size(), 1u);
}

TEST_F(AppCellTest, DeleteButtonLook) {
  // An empty action will do, because this button is only looked at.
  QBUIInternalDeleteButton button(QRect(0, 0, 17, 17), {});
  // 17 * 0.5 + 0.5 = 9, slightly more than half the width.
  EXPECT_EQ(button.cornerRadius(), 9);
  EXPECT_EQ(QBUIInternalDeleteButton::kXSize, 9);
  EXPECT_EQ(QBUIInternalDeleteButton::kXLineWidth, 2.5);
  EXPECT_FALSE(button.color());
  EXPECT_EQ(button.xColor(), QColor(Qt::white));
}

TEST_F(AppCellTest, SeparatorRows) {
  QBUISeparatorRowTableCellView line(QRect(0, 0, 300, 15), 8);
  ASSERT_NE(line.line(), nullptr);
  // The offset of 8 becomes the line's top and the frame's width its length.
  EXPECT_EQ(line.line()->geometry(), QRect(0, 8, 300, 1));
  EXPECT_EQ(line.line()->palette().color(QPalette::Window), separatorLine());
  // Any negative offset asks for an empty row; 0 would still give a line, at the top.
  QBUISeparatorRowTableCellView spacer(QRect(0, 0, 300, 10), -1);
  EXPECT_EQ(spacer.line(), nullptr);
}

TEST_F(AppCellTest, BasicAndCheckBoxCellFrames) {
  QBUIAppBasicCellView basic(QRect(0, 0, 300, 48), nullptr, basicRows, "basic");
  EXPECT_EQ(basic.imageView()->geometry(), QRect(0, 8, 32, 32));
  EXPECT_EQ(basic.textField()->geometry(), QRect(42, 8, 258, 24));
  QBUIAppBasicCellView meta(QRect(0, 0, 300, 48), nullptr, basicRows, "basic", true);
  // The last argument moves the picture down from 8 to 13 and doubles the name's height from 24 to
  // 48; the widths stay the same.
  EXPECT_EQ(meta.imageView()->geometry(), QRect(0, 13, 32, 32));
  EXPECT_EQ(meta.textField()->geometry(), QRect(42, 8, 258, 48));
  QBUIAppCheckBoxCellView check(QRect(0, 0, 300, 48), nullptr, basicRows, "mirelle-app");
  // The name ends where the check box begins, 42 + 233 = 275, and the box fills the last 25 points
  // of the row.
  EXPECT_EQ(check.textField()->width(), 233);
  EXPECT_EQ(check.checkBoxView()->geometry(), QRect(275, 14, 25, 20));
  EXPECT_FALSE(check.checkBoxView()->isHidden());
  QBUIAppCheckBoxCellView none(QRect(0, 0, 300, 48), nullptr, basicRows, "mirelle-app", false);
  // The box exists in this case too, only hidden, so checkBoxView() can be used without a null
  // check.
  EXPECT_TRUE(none.checkBoxView()->isHidden());
}

// A made-up application name far longer than a row is wide.
const QString kLongName = "Corvane Made-Up Application Whose Name Runs On Far Past The Row It Is Listed In";
// One character, not three dots, which is why chopping one character off a cut name leaves the
// part taken from the full name.
const QChar kEllipsis(0x2026);

// A name too long for its row: cut at its end with an ellipsis, the whole name the row's tool
// tip (the name lets the pointer through to the row) and still the cell's name; a short
// name shows whole without a tip. Widened, the row shows more of the long name.
TEST_F(AppCellTest, ALongNameIsCutWithAnEllipsisAndTheRowTipsItWhole) {
  QBUIAppSSTableCellView cell(QRect(0, 0, 300, 48), &table, rows, "profile", true);
  cell.setText(kLongName);
  const QString shown = cell.textField()->text();
  EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
  // What is left without the ellipsis must be the beginning of the name, so the cut is at the end
  // and not in the middle.
  EXPECT_TRUE(kLongName.startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_LE(QFontMetrics(cell.textField()->font()).horizontalAdvance(shown), cell.textField()->width());
  EXPECT_EQ(cell.toolTip(), kLongName);
  EXPECT_EQ(cell.name(), kLongName);
  cell.setFrame(QRect(0, 0, 600, 48));
  EXPECT_GT(cell.textField()->text().size(), shown.size()) << "the wider row shows no more of the name";
  cell.setText("GIMP");
  EXPECT_EQ(cell.textField()->text(), "GIMP");
  // The tip of the long name must not stay behind once a name fits.
  EXPECT_TRUE(cell.toolTip().isEmpty());

  // The basic and check-box rows draw the name in their text field's font.
  for (bool checkBox : {false, true}) {
    SCOPED_TRACE(checkBox ? "check-box row" : "basic row");
    // Held as the base type, so one set of checks runs over both kinds of row.
    std::unique_ptr<QBUIAppBasicCellView> row =
        checkBox ? std::make_unique<QBUIAppCheckBoxCellView>(QRect(0, 0, 300, 48), &table, basicRows, "mirelle-app")
                 : std::make_unique<QBUIAppBasicCellView>(QRect(0, 0, 300, 48), &table, basicRows, "basic");
    row->setText(kLongName);
    const CorvaneTextFieldView& field = *row->textField();
    EXPECT_TRUE(field.stringValue().endsWith(kEllipsis)) << field.stringValue().toStdString();
    EXPECT_LE(field.attributedStringValue().size().width(), field.width() - 2) << "the cut name still runs past the field";
    // Nothing wraps at a width of 100000, so that height is the height of one line; an equal
    // height at the real width means the cut name did not wrap.
    EXPECT_EQ(field.heightForWidth(field.width()), field.heightForWidth(100000)) << "the cut name takes two lines";
    EXPECT_EQ(row->toolTip(), kLongName);
    EXPECT_EQ(row->name(), kLongName);
    row->setText("GIMP");
    EXPECT_EQ(field.stringValue(), "GIMP");
    EXPECT_TRUE(row->toolTip().isEmpty());
  }
}

TEST_F(AppCellTest, AClickSelectsAProfileRowButNotABasicRow) {
  table.resize(300, 200);
  table.show();
  auto* profile = profileCell(0, "Alpha", false);
  auto* basic = new QBUIAppBasicCellView(QRect(0, 0, 300, 48), &table, basicRows, "basic");
  table.setCellWidget(1, 0, basic);
  // The rows are made as high as the cells' frames.
  table.setRowHeight(0, 48);
  table.setRowHeight(1, 48);
  int changes = 0;
  table.selectionDidChange = [&] { ++changes; };
  // The basic row is clicked first, while nothing is selected: -1 afterwards shows that this click
  // chose no row.
  QTest::mouseClick(basic, Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(table.selectedRow(), -1);
  EXPECT_EQ(changes, 0);
  QTest::mouseClick(profile, Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_EQ(table.selectedRow(), 0);
  EXPECT_EQ(changes, 1);
}

// The colours of the fully opaque pixels of a button's picture (its blended edges left out);
// none without a picture.
std::set<QRgb> opaqueColours(const QAbstractButton& button) {
  // A button without an icon gives an image of size 0 by 0, so the loops do not run and the set
  // stays empty.
  const QImage image = button.icon().pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
  return colours;
}

TEST_F(AppCellTest, PlayButtonIsWhiteAtRestAndCyanUnderThePointerFromTheWindowsPictures) {
  const testing::BuildWindowTexts built;
  const PaneResources& resources = built.resources();
  // A picture that is not found becomes an empty icon, which gives no colours and so fails the
  // comparisons below instead of crashing.
  const auto icon = [&](const char* name) { return QIcon(windowPictureNamed(resources, name, false).value_or(QPixmap())); };
  auto* cell = new QBUIAppBasicCellView(QRect(0, 0, 300, 48), &table, basicRows, "tour-app");
  auto* play = new QPushButton(cell);
  // The picture at rest comes first, the one under the pointer second.
  cell->setButton(play, {icon("play-white"), icon("play-ciano")});
  table.setCellWidget(0, 0, cell);
  const std::set<QRgb> whiteOnly{white().rgb()}, cyanOnly{cyan().rgb()};

  QEvent leave(QEvent::Leave);
  // A leave without an enter before it must give the picture at rest.
  QApplication::sendEvent(cell, &leave);
  EXPECT_EQ(play->icon().availableSizes(), QList<QSize>{QSize(22, 22)});
  EXPECT_EQ(opaqueColours(*play), whiteOnly);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(cell, &enter);
  EXPECT_EQ(opaqueColours(*play), cyanOnly);
  QApplication::sendEvent(cell, &leave);
  EXPECT_EQ(opaqueColours(*play), whiteOnly);

  // Both are drawn for dense screens too.
  for (const char* name : {"play-white", "play-ciano"}) {
    const auto dense = windowPictureNamed(resources, name, true);
    // Stops the test here if the picture is missing, as the next lines look inside the optional.
    ASSERT_TRUE(dense) << name;
    // 44 pixels at a ratio of 2 cover the same 22 points as the plain picture.
    EXPECT_EQ(dense->size(), QSize(44, 44)) << name;
    EXPECT_EQ(dense->devicePixelRatio(), 2.0) << name;
  }
}

// Reads the state at the moment of the call, which shows whether the box had toggled by then.
class RecordingTicks : public QBUIAppCheckBoxCellViewDelegate {
 public:
  void checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) override { states.push_back(cell->state()); }
  std::vector<std::int64_t> states;
};

TEST_F(AppCellTest, ATickReachesTheDelegateAfterTheBoxToggled) {
  QBUIAppCheckBoxCellView cell(QRect(0, 0, 300, 48), nullptr, basicRows, "mirelle-app");
  cell.setState(1);
  RecordingTicks ticks;
  cell.setDelegate(&ticks);
  QTest::mouseClick(cell.checkBoxView(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(ticks.states.size(), 1u);
  // The box started at 1, so a call made before the toggle would have recorded 1.
  EXPECT_EQ(ticks.states[0], 0);
}

TEST(Badge, ZeroDrawsNothingUnlessShownWhenZero) {
  QBUIBadge badge;
  badge.resize(28, 28);
  EXPECT_FALSE(badge.drawsSomething());
  badge.setShowWhenZero(true);
  EXPECT_TRUE(badge.drawsSomething());
  badge.setShowWhenZero(false);
  badge.setNumber(3);
  EXPECT_TRUE(badge.drawsSomething());
  // The number is still 3 here: an area without width is enough to draw nothing.
  badge.resize(0, 28);
  EXPECT_FALSE(badge.drawsSomething());
  // What it draws: a cyan disc with the number in black.
  badge.resize(28, 28);
  QImage image(28, 28, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  badge.render(&image);
  // Column 14 is the middle and row 3 lies near the disc's top, above the digit, so the disc's own
  // colour is read.
  EXPECT_EQ(QColor(image.pixel(14, 3)), cyan());
  // The corner is about 20 from the centre, outside the radius of 14, and the translucent
  // background leaves it clear.
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  QBUIBadge empty;
  empty.resize(28, 28);
  QImage nothing(28, 28, QImage::Format_ARGB32);
  nothing.fill(Qt::transparent);
  empty.render(&nothing);
  // The centre would be covered by disc or digit if a badge at 0 painted anything.
  EXPECT_EQ(qAlpha(nothing.pixel(14, 14)), 0);
}

}  // namespace
}  // namespace prefpane
