// Text fields: the rewrites of interface-file texts, state colours, pass-through clicks
// and the intrinsic size under a width rule.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/TextSubstitutions.h"
#include "TableUIStrings.h"

namespace {

using corv::ui::AttributedString;
using namespace CorvaneAdditions;

// Checks how text is rewritten and shown by text fields, from the bare substitution functions up
// to fields that wake, draw and are edited. The substitutions change an AttributedString in place
// and return whether they changed it. A waking field applies them with the strings attached to its
// window, so a test hands over its table before it calls awakeFromNib. After that, the field's
// state sets the text colour, and being editable decides whether it has an editor and takes clicks
// or lets them through.
TEST(TextSubstitutions, LocalizationKeys) {
  TestUIStrings scoped;
  scoped.table->strings[{"Localizable", "welcome.title"}] = "Welcome to Corvane";
  struct Case {
    QString text;
    bool changed;
    QString expected;
  };
  const Case cases[] = {
      {"@welcome.title", true, "Welcome to Corvane"},
      {"Say @welcome.title", false, "Say @welcome.title"},
      {"", false, ""},
      {"@missing.key", false, "@missing.key"},
  };
  for (const Case& c : cases) {
    AttributedString text(c.text);
    EXPECT_EQ(corv::ui::performDecryptionSubstitutions(text, *scoped.table), c.changed) << c.text.toStdString();
    EXPECT_EQ(text.string(), c.expected);
  }
}

TEST(TextSubstitutions, ColourTags) {
  struct Case {
    QString text;
    bool changed;
    QString expected;
    std::vector<std::pair<int, int>> teal;  // (start, length) of cyan runs
  };
  // Run positions count in the text without its tags. "Press " is 6 characters long, so "Save"
  // becomes the run (6, 4), and in "A and B" the second letter stands at 6. An opening tag without
  // its closing tag stays in the text as written and colours nothing.
  const Case cases[] = {
      {"Press <teal>Save</teal> now", true, "Press Save now", {{6, 4}}},
      {"<teal>A</teal> and <teal>B</teal>", true, "A and B", {{0, 1}, {6, 1}}},
      {"Only <teal>opening", false, "Only opening", {}},
      {"No tags", false, "No tags", {}},
  };
  for (const Case& c : cases) {
    AttributedString text(c.text);
    EXPECT_EQ(corv::ui::performColorSubstitutions(text), c.changed) << c.text.toStdString();
    EXPECT_EQ(text.string(), c.expected);
    std::vector<std::pair<int, int>> teal;
    for (const auto& run : text.runs())
      if (run.attributes.foregroundColor == ostrelCiano()) teal.emplace_back(run.start, run.length);
    EXPECT_EQ(teal, c.teal) << c.text.toStdString();
  }
}

TEST(TextSubstitutions, BrandTokensByRegion) {
  TestUIStrings scoped;
  struct Case {
    QString locale, text, expected;
  };
  // The spelling of the token picks the spelling of the brand: all capitals give capitals, and
  // both the mixed and the lower-case form give the name as it is. The table itself replaces only
  // the mixed form, so the other two depend on the function under test. The region picks the name:
  // "ja_JP" contains "JP" and gives the Japanese one.
  const Case cases[] = {
      {"ja_JP", "%CorvBrand% app", "Corvanu app"},
      {"ja_JP", "%CORVBRAND% APP", "CORVANU APP"},
      {"en_US", "%CorvBrand% and %CORVBRAND%", "Corvane and CORVANE"},
      {"en_US", "%corvbrand%", "Corvane"},
      {"de_DE", "no token", "no token"},
  };
  for (const Case& c : cases) {
    scoped.table->locale = c.locale;
    AttributedString text(c.text);
    // The expected return value is derived from the row: a change is reported exactly when the
    // text differs from the result.
    EXPECT_EQ(corv::ui::performBrandSubstitutions(text, *scoped.table), c.text != c.expected);
    EXPECT_EQ(text.string(), c.expected) << c.locale.toStdString();
  }
}

TEST(TextField, WakingRewritesAndKeepsTheTagColourUntilReapplied) {
  TestUIStrings scoped;
  QWidget window;
  scoped.handTo(window);
  auto* field = new CorvaneTextFieldView(&window, true);
  field->setAttributedStringValue(AttributedString("Press <teal>Save</teal> now"));
  field->awakeFromNib();
  EXPECT_EQ(field->stringValue(), "Press Save now");
  // "Save" starts at 6 once the tags are gone. The colour lives in that run alone, so the field's
  // own text colour is still white below.
  EXPECT_EQ(field->attributedStringValue().attributesAt(6).foregroundColor, ostrelCiano());
  EXPECT_EQ(field->attributedStringValue().attributesAt(0).foregroundColor, ostrelWhite());
  EXPECT_EQ(field->textFieldTextColor(), ostrelWhite());
  // Going through disabled and back applies the state colour to the whole text, which wipes out
  // the tag's cyan.
  field->setEnabled(false);
  field->setEnabled(true);
  for (const auto& run : field->attributedStringValue().runs())
    EXPECT_EQ(run.attributes.foregroundColor, ostrelWhite());
}

// A field wakes in the texts of the window it is in, also from deeper inside it, and not in
// those of another window.
TEST(TextField, WakesInTheTextsOfItsWindow) {
  TestUIStrings ours, theirs;
  ours.table->strings[{"Localizable", "greeting"}] = "Hello";
  // The other window keeps the default "en_US", so a brand read from the wrong table would come
  // out as "Corvane".
  ours.table->locale = "ja_JP";
  theirs.table->strings[{"Localizable", "greeting"}] = "Bonjour";
  QWidget window, other;
  ours.handTo(window);
  theirs.handTo(other);
  // Only the window was handed a table; the panel between it and the field has none, so the search
  // has to go up past the direct parent.
  auto* panel = new QWidget(&window);
  auto* field = new CorvaneTextFieldView(panel, true);
  field->setAttributedStringValue(AttributedString("@greeting"));
  field->awakeFromNib();
  EXPECT_EQ(field->stringValue(), "Hello");
  auto* branded = new CorvaneTextFieldView(panel, true);
  branded->setAttributedStringValue(AttributedString("%CorvBrand%"));
  branded->awakeFromNib();
  EXPECT_EQ(branded->stringValue(), "Corvanu") << "the brand of the window's locale";
}

// A field in a window that was handed no texts reads none: its key stays as it is, its brand
// is blank (not the product's), and the fault is logged with the field's name.
TEST(TextField, InAWindowHandedNoTextsShowsItsTextAsItIsAndTheFaultIsLogged) {
  // A Qt message handler is a plain function pointer, so the lambda cannot capture and writes to a
  // static list. The list outlives the test, hence the clearing for a repeated run.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
    logged << line;
  });
  QWidget window;
  auto* field = new CorvaneTextFieldView(&window, true);
  field->setObjectName("madeUpField");
  field->setAttributedStringValue(AttributedString("@greeting %CorvBrand%"));
  field->awakeFromNib();
  // The old handler goes back before the checks, because a failing ASSERT returns at once and
  // would leave the test's handler installed.
  qInstallMessageHandler(previous);
  // The space before the brand token survives, which shows that the token became empty text and
  // that the key was not looked up.
  EXPECT_EQ(field->stringValue(), "@greeting ");
  ASSERT_FALSE(logged.isEmpty());
  EXPECT_TRUE(logged.front().contains("no texts")) << logged.front().toStdString();
  EXPECT_TRUE(logged.front().contains("madeUpField")) << logged.front().toStdString();
}

TEST(TextField, StateColoursAndPlainValues) {
  CorvaneTextFieldView field;
  field.setStringValue(QString("Label"));
  EXPECT_EQ(field.attributedStringValue().attributesAt(0).foregroundColor, ostrelWhite());
  field.setEnabled(false);
  EXPECT_EQ(field.attributedStringValue().attributesAt(0).foregroundColor, ostrelGray());
  // The test does not enable the field again, yet once it is editable the text turns white when
  // the value is set anew.
  field.setEditable(true);
  field.setAttributedStringValue(field.attributedStringValue());
  EXPECT_EQ(field.attributedStringValue().attributesAt(0).foregroundColor, ostrelWhite());
  // No value is not the same as an empty one: nullopt leaves the old text in place.
  field.setStringValue(std::nullopt);
  EXPECT_EQ(field.stringValue(), "Label");
}

TEST(TextField, ClicksPassThroughToTheViewBehind) {
  QWidget window;
  window.resize(100, 50);
  auto* field = new CorvaneTextFieldView(&window);
  field->setGeometry(0, 0, 100, 50);
  window.show();
  // childAt() skips widgets that are transparent to the mouse. The field covers the whole window,
  // so a null result means that the click would reach the window itself.
  EXPECT_EQ(window.childAt(10, 10), nullptr);
}

TEST(TextField, IntrinsicSizeUnderAWidthRule) {
  CorvaneTextFieldView field;
  field.setStringValue(QString("A long text that wraps onto more than one line in a narrow field"));
  field.widthConstraint = 200;
  const QSizeF size = field.intrinsicContentSize();
  EXPECT_EQ(size.width(), 200);
  // Measured with the field's own attributes, so that both heights come from the same font.
  const double oneLine = AttributedString("A", field.attributedStringValue().attributesAt(0)).size().height();
  // A text on a single line would be one line high plus the extra 1 checked below, so passing
  // twice the line height proves that it wrapped.
  EXPECT_GT(size.height(), 2 * oneLine);
  EXPECT_EQ(size.height(), field.attributedStringValue().sizeForWidth(200).height() + 1);
}

// The columns a widget's grab draws in a colour other than its background's, or nullopt.
std::optional<std::pair<int, int>> inkColumns(QWidget& widget, const QColor& background) {
  // grab() renders the widget together with its children, and the widget need not be shown for it.
  const QImage shot = widget.grab().toImage();
  std::optional<std::pair<int, int>> ink;
  for (int x = 0; x < shot.width(); ++x)
    for (int y = 0; y < shot.height(); ++y)
      if (shot.pixelColor(x, y) != background) {
        // The first column with ink sets both ends and later ones move only the right end. Ink in
        // columns 5, 6 and 9 gives (5, 9), so gaps between letters do not matter.
        ink = ink ? std::pair(ink->first, x) : std::pair(x, x);
        break;
      }
  return ink;
}

// The field draws its text where its alignment puts it, also when the alignment comes
// before or after the text.
TEST(TextField, DrawsItsTextWhereItsAlignmentPutsIt) {
  struct Case {
    const char* name;
    Qt::Alignment alignment;
    // Setting the alignment after the text checks that text already laid out is moved as well.
    bool alignedAfterTheText;
  };
  for (const Case& c : {Case{"left", Qt::AlignLeft, false}, Case{"centre", Qt::AlignCenter, false},
                        Case{"centre, set after the text", Qt::AlignCenter, true},
                        Case{"right", Qt::AlignRight | Qt::AlignVCenter, false}}) {
    SCOPED_TRACE(c.name);
    // The parent is filled with one flat colour, so that any pixel of another colour can be
    // counted as text.
    const QColor background(0, 0, 0);
    QWidget behind;
    behind.resize(400, 30);
    QPalette dark = behind.palette();
    dark.setColor(QPalette::Window, background);
    behind.setPalette(dark);
    behind.setAutoFillBackground(true);
    auto& field = *new CorvaneTextFieldView(&behind);
    field.setTextFieldTextColor(ostrelWhite());
    field.setGeometry(0, 0, 400, 30);
    if (!c.alignedAfterTheText) field.setAlignment(c.alignment);
    field.setStringValue(QString("Test Mouse"));
    if (c.alignedAfterTheText) field.setAlignment(c.alignment);
    const auto ink = inkColumns(behind, background);
    ASSERT_TRUE(ink) << "no text drawn";
    const double textWidth = field.attributedStringValue().size().width();
    const int left = ink->first, right = ink->second;
    // The centre of the 400 wide field is 200. The few pixels of tolerance here and below allow
    // for the blank space beside the glyphs and for smoothed edges.
    if (c.alignment & Qt::AlignHCenter) EXPECT_NEAR((left + right) / 2.0, 200, 3) << left << ".." << right;
    else if (c.alignment & Qt::AlignRight) EXPECT_NEAR(right, 400, 4) << left << ".." << right;
    else EXPECT_LE(left, 4) << left << ".." << right;
    // The ink must also be as wide as the measured text; a clipped text could otherwise still pass
    // the check of its position.
    EXPECT_NEAR(right - left, textWidth, 4);
  }
}

}  // namespace

namespace {

TEST(RoundedTextField, ReadsItsSheetOnceAndPaintsItsBackground) {
  QWidget window;
  // The key is set on the window, not on the field, and before the field is made inside it.
  window.setProperty(QBStyleSheet::kStyleSheetKeyProperty, QString("modalSheetStyleSheet"));
  auto* field = new CorvaneRoundedTextFieldView(&window);
  field->resize(100, 24);
  EXPECT_EQ(field->roundedTextFieldCornerRadius, 0.0);
  EXPECT_EQ(field->roundedTextFieldBackgroundColor, QColor(0, 0, 0, 0));
  EXPECT_EQ(field->roundedStyleSheet(), QBStyleSheet::styleSheetForKey("modalSheetStyleSheet"));
  field->roundedTextFieldBackgroundColor = QColor(10, 20, 30);
  field->roundedTextFieldCornerRadius = 4.0;
  QWidget other;
  // The new parent carries no key, so a field that looked its sheet up again would no longer find
  // this one.
  field->setParent(&other);
  EXPECT_EQ(field->roundedStyleSheet(), QBStyleSheet::styleSheetForKey("modalSheetStyleSheet")) << "read once";
  const QImage image = field->grab().toImage();
  // The point lies in the middle of the 100 by 24 field, well away from the rounded corners.
  EXPECT_EQ(image.pixelColor(50, 12).rgb(), qRgb(10, 20, 30));
}

// Writes down what an editable field tells, with its value at each message.
struct RecordingFieldDelegate final : CorvaneTextFieldDelegate {
  std::vector<std::string> messages;
  void controlTextDidBeginEditing(CorvaneTextFieldView* f) override { record("begin", f); }
  void controlTextDidChange(CorvaneTextFieldView* f) override { record("change", f); }
  void controlTextDidEndEditing(CorvaneTextFieldView* f) override { record("end", f); }
  // The value is read while the message is being delivered, so the list also shows whether the
  // field was up to date by then.
  void record(const char* what, CorvaneTextFieldView* f) {
    messages.push_back(std::string(what) + " " + f->stringValue().toStdString());
  }
};

TEST(TextField, AnEditableFieldTakesTypingPasteAndBackspaceAndTellsItsDelegate) {
  QWidget window;
  window.resize(200, 40);
  auto* field = new CorvaneTextFieldView(&window);
  field->setGeometry(0, 0, 200, 40);
  field->setStringValue(QString("ab"));
  RecordingFieldDelegate delegate;
  field->setDelegate(&delegate);
  field->setEditable(true);
  window.show();
  // An ASSERT, because the lines below use the editor and a null one would crash the test.
  ASSERT_NE(field->fieldEditor(), nullptr);
  EXPECT_EQ(window.childAt(10, 10), field->fieldEditor()) << "an editable field takes the clicks";
  field->setFocus();
  // Moves the cursor behind "ab" without selecting, so that typing adds to the text and does not
  // replace it.
  field->fieldEditor()->end(false);

  // The keys are sent to the field, not to its editor, and must still arrive as typed text.
  QTest::keyClicks(field, "cd");
  EXPECT_EQ(field->stringValue(), "abcd");
  QGuiApplication::clipboard()->setText("XY");
  QTest::keySequence(field->fieldEditor(), QKeySequence::Paste);
  EXPECT_EQ(field->stringValue(), "abcdXY");
  QTest::keyClick(field->fieldEditor(), Qt::Key_Backspace);
  EXPECT_EQ(field->stringValue(), "abcdX");
  QTest::keyClick(field->fieldEditor(), Qt::Key_Return);
  // Editing begins with the first key, while the value is still "ab". Two typed letters tell two
  // changes, the paste of two letters tells one, and Return ends the editing with the final value.
  EXPECT_EQ(delegate.messages, (std::vector<std::string>{"begin ab", "change abc", "change abcd", "change abcdXY",
                                                          "change abcdX", "end abcdX"}));

  // A value set from code shows in the editor and tells nothing.
  field->setStringValue(QString("new"));
  EXPECT_EQ(field->fieldEditor()->text(), "new");
  // Still the six messages from the typing above.
  EXPECT_EQ(delegate.messages.size(), 6u);

  field->setEditable(false);
  // Turning editing off removes the editor, so a pointer fetched earlier must not be kept across
  // this call.
  EXPECT_EQ(field->fieldEditor(), nullptr);
  EXPECT_EQ(window.childAt(10, 10), nullptr) << "a label passes clicks on again";
  // Without an editor the keys have nowhere to go, and the value stays.
  QTest::keyClicks(field, "zz");
  EXPECT_EQ(field->stringValue(), "new");
}

}  // namespace
