// The entry and choice controls: the length limit's cut (as a rule and typed or pasted into
// the suite's editable field), and the thumb switch under the mouse and its slide.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/Controls/CorvaneCategorizedRadioTableView.h"
#include "Mac/PreferencePane/Controls/CorvaneSearchFieldView.h"
#include "Mac/PreferencePane/Controls/MaxLengthTextFormatter.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"

namespace {

// Drives small entry and choice controls as real Qt widgets with synthesised input, and ends by
// saving a picture of several of them together. The length limit is tried first as a plain call on
// proposed text, then through a line edit the formatter is attached to. The switch, the radio
// table and the search field are judged by the state they report and by callbacks that count,
// which tells a change made by the user from one made in code. Steps within a test often build on
// the state the step before left.
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");  // one emoji, two UTF-16 units

// The room left is the limit less the text that stays, and the inserted part is cut to it while
// the text after the insertion point is kept. For the paste over a selection, "abcde" loses 2 of
// its 5 units, so 3 stay and 2 are free: of "xyzw" only "xy" goes in, giving "axyde" with the
// caret at 1 + 2 = 3. Text already over the limit is not trimmed, and a negative limit just
// refuses the addition.
TEST(MaxLengthCut, KeepsWhatFitsAtTheInsertionPoint) {
  struct Case {
    const char* what;
    std::int64_t max;
    QString original;
    // The selection in the original text before the edit, in UTF-16 units; a length of 0 is a bare
    // insertion point.
    qsizetype location, length;
    QString proposed;
    bool valid;
    QString replacement;
    qsizetype caret;
  };
  const Case cases[] = {
      {"fits", 5, "abc", 3, 0, "abcd", true, "", 0},
      {"paste at the end", 5, "abcd", 4, 0, "abcdxyz", false, "abcdx", 5},
      {"typing into a full field", 5, "abcde", 5, 0, "abcdef", false, "abcde", 5},
      {"paste in the middle", 5, "abcd", 2, 0, "abxyzcd", false, "abxcd", 3},
      {"paste over a selection", 5, "abcde", 1, 2, "axyzwde", false, "axyde", 3},
      {"emoji at the limit", 5, "abcd", 4, 0, "abcd" + kGrin, false, "abcd", 4},
      {"emoji with room", 6, "abcd", 4, 0, "abcd" + kGrin + "x", false, "abcd" + kGrin, 6},
      {"already too long", 3, "abcdef", 6, 0, "abcdefg", false, "abcdef", 6},
      {"negative limit", -4, "ab", 2, 0, "abc", false, "ab", 2},
  };
  for (const Case& c : cases) {
    MaxLengthTextFormatter formatter;
    formatter.maxLength = c.max;
    QString replacement;
    qsizetype caret = 0;
    EXPECT_EQ(formatter.isPartialStringValid(c.proposed, c.original, c.location, c.length, &replacement, &caret),
              c.valid)
        << c.what;
    // For accepted text the replacement and caret are not compared, so the empty string and 0 in
    // the "fits" row are mere fillers.
    if (c.valid) continue;
    EXPECT_EQ(replacement, c.replacement) << c.what;
    EXPECT_EQ(caret, c.caret) << c.what;
  }
  // Without a limit set, the default is the largest signed 32-bit number.
  EXPECT_EQ(MaxLengthTextFormatter().maxLength, 2147483647);
}

// An editable field whose inner line edit carries a limit of 5 units. The formatter is declared
// after the field, so it is destroyed first, while the field still exists.
class LimitedField : public ::testing::Test {
 protected:
  LimitedField() {
    field.setEditable(true);
    field.resize(200, 24);
    field.show();
    editor = field.fieldEditor();
    formatter.maxLength = 5;
    formatter.attachTo(editor);
  }
  CorvaneTextFieldView field;
  QLineEdit* editor = nullptr;
  MaxLengthTextFormatter formatter;
};

TEST_F(LimitedField, APasteIsCutAndTypingIntoAFullFieldChangesNothing) {
  ASSERT_NE(editor, nullptr);
  editor->setText("abcd");
  editor->setCursorPosition(4);
  QApplication::clipboard()->setText("xyz");
  editor->paste();
  EXPECT_EQ(editor->text(), "abcdx");
  EXPECT_EQ(editor->cursorPosition(), 5);
  // The field holds 5 of 5 units, so the key must neither add a character nor push out an old one.
  QTest::keyClicks(editor, "q");
  EXPECT_EQ(editor->text(), "abcdx");
  editor->setCursorPosition(1);
  // Backspace at position 1 removes the "a" and leaves "bcdx" with the caret at 0. One unit is
  // free again, so "Q" goes in at the front and "R" is refused.
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "QR");
  EXPECT_EQ(editor->text(), "Qbcdx");
}

// The limit counts UTF-16 units but must not split a surrogate pair. After "abcd" one unit is free
// and the emoji needs two, so nothing is inserted; after "abc" two are free and it goes in whole,
// for 3 + 2 = 5.
TEST_F(LimitedField, AnEmojiThatDoesNotFitWhollyIsLeftOut) {
  editor->setText("abcd");
  editor->setCursorPosition(4);
  QApplication::clipboard()->setText(kGrin);
  editor->paste();
  EXPECT_EQ(editor->text(), "abcd");
  editor->setText("abc");
  editor->setCursorPosition(3);
  // The clipboard still holds the emoji from the first half of the test.
  editor->paste();
  EXPECT_EQ(editor->text(), "abc" + kGrin);
}

// A 60 pixel wide switch with a counter on its action. Drags are given as x positions along the
// control, whose middle is at 30.
class ThumbSwitch : public ::testing::Test {
 protected:
  ThumbSwitch() {
    control.resize(60, 21);
    control.setAction([this](QBUIThumbSwitch*) { ++actions; });
    control.show();
  }
  void settle() { QCoreApplication::processEvents(); }
  void drag(double fromX, double toX) {
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(int(fromX), 10));
    // The move is built by hand to say that the left button is held during it: a move has no
    // button of its own, so the held one goes in the second button argument. Sent directly, it is
    // handled before the release below.
    QMouseEvent move(QEvent::MouseMove, QPointF(toX, 10), control.mapToGlobal(QPointF(toX, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &move);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(int(toX), 10));
    // Lets queued events run, so that an action delivered late is counted before the caller
    // compares.
    settle();
  }
  QBUIThumbSwitch control;
  int actions = 0;
};

// One switch goes through all the steps, so each starts from the state the last one left and the
// action count is a running total. The third step starts off and ends at 25, left of the middle at
// 30: the state stays 0 and the count stays 2. Reordering the rows changes what they expect.
TEST_F(ThumbSwitch, TheMouseSetsItAndOnlyAChangeSendsTheAction) {
  struct Step {
    const char* what;
    // Equal values make a click, since the knob is then released where it was pressed.
    double fromX, toX;
    std::int64_t state;
    int actions;
  };
  const Step steps[] = {
      {"click on the rail", 40, 40, 1, 1},
      {"drag from on back past the middle", 49, 15, 0, 2},
      {"drag from off ending left of the middle", 10, 25, 0, 2},
      {"drag from off ending past the middle", 10, 45, 1, 3},
      {"click on the knob", 49, 49, 0, 4},
  };
  for (const Step& step : steps) {
    drag(step.fromX, step.toX);
    EXPECT_EQ(control.state(), step.state) << step.what;
    EXPECT_EQ(actions, step.actions) << step.what;
  }
}

TEST_F(ThumbSwitch, SettingTheStateSlidesWithoutTheAction) {
  control.setStateShouldAnimateStateChange(1, false);
  EXPECT_EQ(control.knobPosition(), control.rightmostPosition());
  // The knob starts at the far right and has the whole track to cross, which takes the full 0.25
  // seconds.
  control.setState(0);
  EXPECT_DOUBLE_EQ(control.lastSlideSeconds(), 0.25);
  // From the middle of the track: half the time.
  control.setStateShouldAnimateStateChange(0, false);
  // The knob held at the middle of its track (x 30) by a press that is not let go.
  QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(10, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(29.5, 10), control.mapToGlobal(QPointF(29.5, 10)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&control, &move);
  EXPECT_DOUBLE_EQ(control.knobPosition().x(), 30);
  // The slide's time follows the distance left, not a fixed length: half the track remains, so
  // 0.25 / 2 = 0.125 seconds.
  control.setState(1);
  EXPECT_DOUBLE_EQ(control.lastSlideSeconds(), 0.125);
  settle();
  // Neither the calls from code nor the unfinished press and move may reach the action; the button
  // is still down here.
  EXPECT_EQ(actions, 0);
}

TEST_F(ThumbSwitch, ADisabledSwitchIgnoresTheMouseAndKeepsItsState) {
  control.setStateShouldAnimateStateChange(1, false);
  control.setEnabled(false);
  EXPECT_EQ(control.knobImageName(), "oval-1-copy-6");
  drag(40, 40);
  EXPECT_EQ(control.state(), 1);
  control.setEnabled(true);
  EXPECT_EQ(control.knobImageName(), "oval-1-copy-4");
  EXPECT_EQ(actions, 0);
}

// The rows are numbered with their headers: 0 "Media", 1 tag 11, 2 tag 12, 3 "Navigation", 4 tag
// 21. Tests click by row but compare by tag. Log lines of level 0 are gathered as errors.
class RadioTable : public ::testing::Test {
 protected:
  RadioTable() {
    table.resize(220, 200);
    table.addCategoryHeaderWithString("Media");
    table.addRadioButtonWithStringWithTag("Play/Pause", 11);
    table.addRadioButtonWithStringWithTag("Mute", 12);
    table.addCategoryHeaderWithString("Navigation");
    table.addRadioButtonWithStringWithTag("Back", 21);
    table.reloadData();
    table.setAction([this](CorvaneCategorizedRadioTableView*) { ++actions; });
    table.show();
    prefpane::setPaneLogSink([this](const std::string&, unsigned level, const std::string& line) {
      if (level == 0) errors.push_back(line);
    });
  }
  // The sink captures this fixture, so it is replaced before the members go; left in place, a
  // later log line would write to a destroyed vector.
  ~RadioTable() override { prefpane::setPaneLogSink({}); }
  // Reads the radio buttons themselves rather than the table's selected tag, so the tests can
  // catch the two disagreeing. Rows for which there is no radio are skipped.
  std::vector<std::int32_t> radiosOn() {
    std::vector<std::int32_t> on;
    for (int row = 0; row < table.rowCount(); ++row)
      if (auto* radio = table.radioAt(row); radio && radio->state()) on.push_back(radio->tag);
    return on;
  }
  // The row must be a radio row, because the click goes straight to the widget found there.
  void click(int row) {
    QTest::mouseClick(table.radioAt(row), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  CorvaneCategorizedRadioTableView table;
  int actions = 0;
  std::vector<std::string> errors;
};

TEST_F(RadioTable, KeepsOneSelectedTagAndSendsItsActionOnEveryClick) {
  // -1 stands for no selection until a tag is chosen.
  EXPECT_EQ(table.selectedTag(), -1);
  // Header rows are 30 high and radio rows 25.
  EXPECT_EQ(table.rowHeight(0), 30);
  EXPECT_EQ(table.rowHeight(1), 25);
  click(2);
  EXPECT_EQ(table.selectedTag(), 12);
  EXPECT_EQ(radiosOn(), std::vector<std::int32_t>{12});
  click(4);
  EXPECT_EQ(radiosOn(), std::vector<std::int32_t>{21});
  click(4);  // the row already selected: the action again
  EXPECT_EQ(radiosOn(), std::vector<std::int32_t>{21});
  EXPECT_EQ(actions, 3);

  table.setSelectedTag(11);
  EXPECT_EQ(radiosOn(), std::vector<std::int32_t>{11});
  // The table keeps a tag it has no row for: every radio goes off, yet the selected tag reads 99.
  table.setSelectedTag(99);  // no row has it
  EXPECT_EQ(radiosOn(), std::vector<std::int32_t>{});
  EXPECT_EQ(table.selectedTag(), 99);
  QCoreApplication::processEvents();
  // Still the 3 from the clicks: selecting by tag from code does not send the action, even after
  // queued events have run.
  EXPECT_EQ(actions, 3);
}

TEST_F(RadioTable, ADisabledTableTakesNoClick) {
  table.setSelectedTag(11);
  table.setEnabled(false);
  // Called directly, because Qt gives no mouse input to the buttons of a disabled table; this way
  // the table's own refusal is reached, which keeps the tag and logs one error.
  table.radioAction(table.radioAt(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(table.selectedTag(), 11);
  EXPECT_EQ(actions, 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("table view is disabled"), std::string::npos);
}

TEST_F(RadioTable, RowsByTagAndText) {
  EXPECT_TRUE(table.hasRadioWithTag(21));
  EXPECT_FALSE(table.hasRadioWithTag(0));  // the headers carry no tag
  table.removeCategoryHeaderWithString("Mute");  // the first row with that text, a radio row
  EXPECT_FALSE(table.hasRadioWithTag(12));
  // Five rows less the removed "Mute" leaves four.
  EXPECT_EQ(table.contents().size(), 4u);
  table.reloadData();
  // Row 0 is a header, so the first radio is the one in row 1, with tag 11.
  table.selectFirstRadio();
  EXPECT_EQ(table.selectedTag(), 11);
  table.removeAllRows();
  EXPECT_EQ(table.rowCount(), 0);
  // Emptying the table does not clear the selection; a caller that refills it still finds the old
  // tag.
  EXPECT_EQ(table.selectedTag(), 11);
}

TEST_F(RadioTable, TheColumnFitsTheViewAndItsLimit) {
  QCoreApplication::processEvents();
  EXPECT_EQ(table.columnWidth(0), 220);
  table.setMaximumWidth(150);
  EXPECT_EQ(table.columnWidth(0), 150);
  // A maximum of 0 means no limit, so the column goes back to following the view's width.
  table.setMaximumWidth(0);
  // Makes the rows taller than the view: two headers and 23 radios come to 2 * 30 + 23 * 25 = 635
  // pixels against a height of 200. The scroll bar then shows and the column must give up its
  // width.
  for (int i = 0; i < 20; ++i) table.addRadioButtonWithStringWithTag("More", std::uint32_t(100 + i));
  table.reloadData();
  QCoreApplication::processEvents();
  ASSERT_TRUE(table.verticalScrollBar()->isVisible());
  EXPECT_EQ(table.columnWidth(0), 220 - table.verticalScrollBar()->width());
}

// The pixels of a picture on black that the text touched.
int inkedPixels(const QImage& image) {
  // Any pixel that is not pure black counts, so the faint edges of smoothed letters do too.
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y) != QColor(Qt::black);
  return inked;
}

// A section header draws its whole text in its row: as much of it as the same text
// drawn with room all round (the same pixels), none cut at its left edge or its foot.
TEST(SectionHeader, DrawsItsTextWhole) {
  for (const char* text : {"MOST POPULAR", "WINDOWS", "Navigation", "||| JUMP"}) {
    SCOPED_TRACE(text);
    OffsetTextFieldCell header;
    QFont font = header.font();
    font.setPixelSize(16);
    header.setFont(font);
    header.setText(text);
    QPalette palette = header.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    header.setPalette(palette);
    // Without this the widget would not paint the palette's black behind its text, and the count
    // would take in background pixels.
    header.setAutoFillBackground(true);
    // As wide as its text and as high as its row.
    header.resize(QFontMetrics(font).horizontalAdvance(text) + 20, CorvaneCategorizedRadioTableView::kHeaderHeight);
    const QImage drawn = header.grab().toImage();

    // The reference leaves 20 pixels free on the left and above, and more below, so strokes that
    // reach past the text's box are still in the picture.
    QImage whole(header.width() + 40, 60, QImage::Format_RGB32);
    whole.fill(Qt::black);
    {
      // The inner block ends the painter before the image's pixels are read.
      QPainter painter(&whole);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QRect(20, 20, header.width(), header.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Two blank pictures would also have equal counts, so the reference must first be shown to
    // hold some text.
    EXPECT_GT(inkedPixels(whole), 0);
    EXPECT_EQ(inkedPixels(drawn), inkedPixels(whole));
  }
}

struct FocusRecorder final : CorvaneSearchFieldViewDelegate {
  int focused = 0;
  void corvaneSearchFieldBecomeFirstResponder(CorvaneSearchFieldView*) override { ++focused; }
};

TEST(SearchField, TakesItsDefaultsAndTurnsCyanOnFocus) {
  QWidget window;
  CorvaneSearchFieldView field(&window);
  QLineEdit other(&window);
  other.move(0, 40);
  FocusRecorder recorder;
  field.setDelegate(&recorder);
  EXPECT_EQ(field.searchFieldTextSize, 12.0);
  EXPECT_EQ(field.searchFieldCornerRadius, 4.0);
  EXPECT_EQ(field.searchFieldTextColor(), QColor(Qt::white));
  EXPECT_EQ(field.placeholderText(), "Search");
  // An empty placeholder does not blank the field; the default text stays.
  field.setPlaceholderString("");
  EXPECT_EQ(field.placeholderText(), "Search");
  field.setPlaceholderString("Search emoji");
  EXPECT_EQ(field.placeholderText(), "Search emoji");
  field.setStringValue(std::nullopt);
  field.setStringValue(QString("smile"));
  EXPECT_EQ(field.text(), "smile");

  window.show();
  // Qt sends focus events in the active window, so the window is activated first. Focus is then
  // parked in the other field, which makes the later move a real change.
  QApplication::setActiveWindow(&window);
  other.setFocus();
  QCoreApplication::processEvents();
  // Showing the window may already have focused the field, so the count starts afresh here.
  recorder.focused = 0;
  // A colour other than cyan, so the change on focus can be seen.
  field.setSearchFieldBorderColor(QColor(138, 139, 140));
  EXPECT_FALSE(field.styleSheet().contains("rgba(1,234,209,1)"));
  field.setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.focused, 1);
  EXPECT_EQ(field.searchFieldBorderColor(), QColor(1, 234, 209));
  EXPECT_TRUE(field.styleSheet().contains("rgba(1,234,209,1)"));
  other.setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(field.searchFieldBorderColor(), QColor(1, 234, 209));  // the owner sets it back
}

TEST(ChoiceControlsGrab, TheFieldAndTheSwitch) {
  QWidget panel;
  panel.resize(260, 80);
  panel.setStyleSheet("background: #1a1b1c;");
  CorvaneTextFieldView field(&panel);
  field.setEditable(true);
  field.setGeometry(10, 10, 160, 24);
  field.fieldEditor()->setText("Emoji " + kGrin);
  QBUIThumbSwitch on(&panel), off(&panel);
  on.setGeometry(10, 46, 60, 21);
  off.setGeometry(90, 46, 60, 21);
  on.setStateShouldAnimateStateChange(1, false);
  CorvaneCategorizedRadioTableView table(&panel);
  table.setGeometry(170, 0, 90, 80);
  table.addCategoryHeaderWithString("Media");
  table.addRadioButtonWithStringWithTag("Mute", 12);
  table.reloadData();
  table.setSelectedTag(12);
  CorvaneSearchFieldView search(&panel);
  search.setGeometry(10, 86, 160, 24);
  // The search field ends at 86 + 24 = 110, below the first height of 80, so the panel grows
  // before the picture is taken.
  panel.resize(260, 120);
  panel.show();
  QImage shot = panel.grab().toImage();
  std::filesystem::create_directories(CORV_GRAB_DIR);
  EXPECT_TRUE(shot.save(QString(CORV_GRAB_DIR) + "/choice-controls.png"));
}

}  // namespace
