// Styled text: runs, upper-casing that keeps the styling, link texts, recolouring.

#include <gtest/gtest.h>

#include "Mac/CorvUIControls/ColorUtils.h"
#include "Mac/CorvUIControls/NSAttributedString+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSView+ConstraintsAdditions.h"

#include <QWidget>

namespace {

using corv::ui::AttributedString;
using corv::ui::AttributeRun;
using corv::ui::TextAttributes;

// Checks styled text at the level of its runs, then the helpers that build on them, and at the end
// the rules that pin a view to its parent. This helper makes attributes that differ only in font
// weight, so that runs can be told apart and compared. Run positions count UTF-16 units, as
// QString does. Neighbouring runs with equal attributes are joined, so the tests can expect an
// exact list of runs.
TextAttributes weight(QFont::Weight w) {
  QFont font;
  font.setWeight(w);
  TextAttributes attributes;
  attributes.font = font;
  return attributes;
}

TEST(AttributedText, RunsSplitAndMerge) {
  AttributedString text(QStringLiteral("abcdef"), weight(QFont::Normal));
  text.setAttributes(2, 2, weight(QFont::Bold));
  // Bold on 2 to 4 cuts the single run into three: 0 to 2 normal, 2 to 4 bold and 4 to 6 normal.
  ASSERT_EQ(text.runs().size(), 3u);
  EXPECT_EQ(text.runs()[1], (AttributeRun{2, 2, weight(QFont::Bold)}));
  // With the middle normal again all three are equal and must join into one, or repeated styling
  // would leave ever more runs behind.
  text.setAttributes(2, 2, weight(QFont::Normal));
  ASSERT_EQ(text.runs().size(), 1u);
  // Ranges outside the text are clipped, never extended.
  text.setAttributes(4, 100, weight(QFont::Bold));
  // This range ends at -3, before the text begins, so it changes nothing. Moving its start to 0
  // and keeping the length would make the first two letters bold and give a third run.
  text.setAttributes(-5, 2, weight(QFont::Bold));
  EXPECT_EQ(text.runs().back(), (AttributeRun{4, 2, weight(QFont::Bold)}));
  EXPECT_EQ(text.runs().size(), 2u);
}

TEST(AttributedText, UppercaseKeepsRuns) {
  struct Case {
    const char* name;
    QString text;
    std::vector<AttributeRun> runs;
    QString expectedText;
    std::vector<AttributeRun> expectedRuns;
  };
  const auto bold = weight(QFont::Bold), regular = weight(QFont::Normal);
  // The letter takes two units in a QString, so a run can begin or end in the middle of it.
  const QString smile = QString::fromUtf8("\xF0\x9D\x90\x9A");  // a letter outside the basic plane
  // Upper-casing can lengthen the text, and the runs behind must move along. In "Straße" the ß is
  // in the run (4, 2); it becomes "SS", so that run grows to (4, 3). In the last case the bold run
  // covers only half of a letter. The letter cannot be split, so it takes the style of the run
  // holding its second half, and one run of 4 is left.
  const Case cases[] = {
      {"bold first letter", "save", {{0, 1, bold}, {1, 3, regular}}, "SAVE", {{0, 1, bold}, {1, 3, regular}}},
      {"empty", "", {}, "", {}},
      {"sharp s grows, two runs", QString::fromUtf8("Straße"), {{0, 4, regular}, {4, 2, bold}},
       "STRASSE", {{0, 4, regular}, {4, 3, bold}}},
      {"sharp s inside the first run", QString::fromUtf8("ßa"), {{0, 1, bold}, {1, 1, regular}}, "SSA",
       {{0, 2, bold}, {2, 1, regular}}},
      {"a run boundary inside a surrogate pair", smile + QString::fromUtf8("ß"),
       {{0, 1, bold}, {1, 2, regular}}, smile + "SS", {{0, 4, regular}}},
  };
  for (const Case& c : cases) {
    const auto upper = CorvaneAdditions::uppercase(AttributedString::fromRuns(c.text, c.runs));
    EXPECT_EQ(upper.string(), c.expectedText) << c.name;
    EXPECT_EQ(upper.runs(), c.expectedRuns) << c.name;
    for (const AttributeRun& run : upper.runs()) EXPECT_LE(run.start + run.length, upper.length()) << c.name;
  }
}

TEST(AttributedText, MeasuresLinesAndParagraphs) {
  QFont font;
  font.setPixelSize(20);
  TextAttributes attributes;
  attributes.font = font;
  const AttributedString one("Wide text", attributes);
  const AttributedString two("Wide text\nx", attributes);
  EXPECT_GT(one.size().width(), 40);
  // The width is that of the widest line, so the short second line adds nothing, while the line
  // heights add up.
  EXPECT_EQ(two.size().width(), one.size().width());
  EXPECT_EQ(two.size().height(), 2 * one.size().height());
  EXPECT_EQ(AttributedString().size(), QSizeF(0, 0));
  // Kerning widens the text.
  attributes.kerning = 2;
  // The text has 9 characters, so 2 extra for each comes to about 18, well over the 10 asked for
  // here.
  EXPECT_GT(AttributedString("Wide text", attributes).size().width(), one.size().width() + 10);
}

TEST(AttributedText, Hyperlinks) {
  // A link needs both a text and an address; with either one missing the result is empty, not a
  // link that leads nowhere.
  EXPECT_FALSE(CorvaneAdditions::hyperlinkFromStringWithURL(QString(), QUrl("https://example.com")));
  EXPECT_FALSE(CorvaneAdditions::hyperlinkFromStringWithURL("text", QUrl()));
  const auto link = CorvaneAdditions::hyperlinkFromStringWithURL("notes", QUrl::fromLocalFile("/tmp/notes.txt"));
  ASSERT_TRUE(link);
  ASSERT_EQ(link->runs().size(), 1u);
  EXPECT_EQ(link->runs()[0].length, 5);
  // The address is kept as a string with its scheme, also for a local file.
  EXPECT_EQ(*link->runs()[0].attributes.link, "file:///tmp/notes.txt");
  EXPECT_EQ(link->runs()[0].attributes.underline, true);
}

// The recolouring is a template that asks of a control just these two methods, so a plain struct
// can take the place of a widget.
struct TitledControl {
  AttributedString title;
  const AttributedString& attributedTitle() const { return title; }
  void setAttributedTitle(const AttributedString& value) { title = value; }
};

TEST(AttributedText, RecolouringKeepsEachRunsFont) {
  TitledControl button{AttributedString::fromRuns("OKAY", {{0, 2, weight(QFont::Bold)}, {2, 2, weight(QFont::Normal)}})};
  ColorUtils::setButtonColorForButton(QColor(1, 2, 3), &button);
  // Still two runs: they now share a colour, but their fonts differ, so they must not be joined.
  ASSERT_EQ(button.title.runs().size(), 2u);
  for (const AttributeRun& run : button.title.runs()) EXPECT_EQ(run.attributes.foregroundColor, QColor(1, 2, 3));
  EXPECT_EQ(button.title.runs()[0].attributes.font->weight(), QFont::Bold);
  EXPECT_EQ(button.title.runs()[1].attributes.font->weight(), QFont::Normal);
  // No colour means no change; the earlier colour stays.
  ColorUtils::setButtonColorForButton(std::nullopt, &button);
  EXPECT_EQ(button.title.runs()[0].attributes.foregroundColor, QColor(1, 2, 3));
  // A null button is accepted and ignored. The type is written out because it cannot be deduced
  // from nullptr.
  ColorUtils::setButtonColorForButton<TitledControl>(QColor(9, 9, 9), nullptr);
}

}  // namespace

namespace {

using namespace ConstraintsAdditions;

TEST(Pinning, FillAndTooltipInsetFollowTheParent) {
  QWidget parent;
  parent.resize(100, 40);
  auto* filled = new QWidget(&parent);
  auto* bubble = new QWidget(&parent);
  constraintsEqualToSuperView(filled);
  corvaneToolTipConstraints(bubble);
  EXPECT_EQ(filled->geometry(), QRect(0, 0, 100, 40));
  // The bubble is 4 narrower than its parent, 96 of 100 here and 196 of 200 below. Its top edge
  // goes to 2 and its bottom edge to 39, which gives the height of 37: the edges are rounded, not
  // the size.
  EXPECT_EQ(bubble->geometry(), QRect(2, 2, 96, 37)) << "edges at 1.5 and 38.5 round away from zero";
  // Qt holds back the resize event of a hidden widget until it is shown, so the parent must be
  // visible for the children to follow at once.
  parent.show();
  parent.resize(200, 60);
  EXPECT_EQ(filled->geometry(), QRect(0, 0, 200, 60));
  EXPECT_EQ(bubble->geometry().width(), 196);
  QWidget lonely;
  // Without a parent there is nothing to pin to, and no rule is made.
  constraintsEqualToSuperView(&lonely);
  EXPECT_TRUE(constraints(&lonely).empty());
}

TEST(Pinning, FindAndRemoveRules) {
  QWidget parent;
  auto* view = new QWidget(&parent);
  auto* other = new QWidget(&parent);
  constraintsEqualToSuperView(view);
  constraintsEqualToSuperView(other);
  // Attribute::None matches whichever attribute comes first, and for a filled view that is the top
  // edge.
  EXPECT_EQ(findConstraintWithFirstViewWithAttribute(&parent, view, Attribute::None)->firstAttribute(),
            Attribute::Top);
  EXPECT_EQ(findConstraintWithFirstViewWithAttribute(&parent, view, Attribute::Trailing)->constant(), 0);
  // Both views are tied to the parent and not to each other, so no rule names the pair.
  EXPECT_EQ(findConstraintWithFirstViewWithSecondViewWithAttribute(&parent, view, other, Attribute::None), nullptr);
  // The rules of both views are looked up through the same parent, so the removal must pick out
  // those of this view and leave its sibling's.
  removeAllSuperviewConstraints(view);
  EXPECT_EQ(findConstraintWithFirstViewWithAttribute(&parent, view, Attribute::None), nullptr);
  EXPECT_NE(findConstraintWithFirstViewWithAttribute(&parent, other, Attribute::None), nullptr);
  QWidget alone;
  removeAllSuperviewConstraints(&alone);
}

}  // namespace
