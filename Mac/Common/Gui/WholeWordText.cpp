#include "Mac/Common/Gui/WholeWordText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace corv {

namespace {

// Shown where the toolkit would end a line inside a word: it lets no line end beside it,
// and it is neither drawn nor copied.
constexpr QChar kWordJoiner(0x2060);

// A character of a word written with spaces around it.
bool isWordCharacter(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; }

// Whether a line that ends before text[at] ends inside such a word.
bool insideWord(const QString& text, qsizetype at) {
  return at > 0 && at < text.size() && isWordCharacter(text[at - 1]) && isWordCharacter(text[at]);
}

// The text as it is shown: a word joiner at each place inside a word where the toolkit's
// rules would let a line end.
QString shownText(const QString& text) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  QString shown;
  qsizetype from = 0;
  for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
    if (!insideWord(text, at)) continue;
    shown += QStringView(text).mid(from, at - from);
    shown += kWordJoiner;
    from = at;
  }
  shown += QStringView(text).mid(from);
  return shown;
}

QString withoutJoiners(QString text) { return text.remove(kWordJoiner); }

}  // namespace

WholeWordText::WholeWordText(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Taken by a click into the text, not by the window as it opens nor by Tab.
  setFocusPolicy(Qt::ClickFocus);
  setAcceptRichText(false);
  // A word wider than the line stays whole rather than being cut anywhere.
  setWordWrapMode(QTextOption::WordWrap);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(0);
  viewport()->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  takeWindowColours();
}

void WholeWordText::setText(const QString& text) {
  text_ = text;
  setPlainText(shownText(text));
  updateGeometry();
}

QString WholeWordText::text() const { return text_; }

std::unique_ptr<QTextDocument> WholeWordText::laidOut(qreal width) const {
  std::unique_ptr<QTextDocument> copy(document()->clone());
  copy->setDefaultFont(document()->defaultFont());
  copy->setDefaultTextOption(document()->defaultTextOption());
  copy->setDocumentMargin(document()->documentMargin());
  copy->setTextWidth(width);
  copy->size();  // laid out
  return copy;
}

QStringList WholeWordText::linesOf(const QTextDocument& document) {
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      lines.push_back(withoutJoiners(text.mid(line.textStart(), line.textLength())));
    }
    if (layout->lineCount() == 0) lines.push_back(QString());
    if (block.next().isValid()) lines.back() += QLatin1Char('\n');
  }
  return lines;
}

QStringList WholeWordText::linesAt(int width) const { return linesOf(*laidOut(width)); }

QStringList WholeWordText::lines() const {
  document()->size();  // laid out at the width it has
  return linesOf(*document());
}

QSize WholeWordText::sizeAt(qreal width) const {
  const std::unique_ptr<QTextDocument> document = laidOut(width);
  const QMargins margins = contentsMargins();
  return QSize(static_cast<int>(std::ceil(document->idealWidth())) + margins.left() + margins.right(),
               static_cast<int>(std::ceil(document->size().height())) + margins.top() + margins.bottom());
}

bool WholeWordText::hasHeightForWidth() const { return true; }

int WholeWordText::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return sizeAt(std::max(0, width - margins.left() - margins.right())).height();
}

// The widest word, a line of its own.
QSize WholeWordText::minimumSizeHint() const {
  const int width = sizeAt(0).width();
  return QSize(width, heightForWidth(width));
}

// As wide as the text's longest line, up to some 80 characters.
QSize WholeWordText::sizeHint() const {
  const QMargins margins = contentsMargins();
  const int longest = sizeAt(-1).width();
  const int comfortable = QFontMetrics(font()).averageCharWidth() * 80 + margins.left() + margins.right();
  const int width = std::max(minimumSizeHint().width(), std::min(longest, comfortable));
  return QSize(width, heightForWidth(width));
}

// The selection as set: without the joiners that keep its words whole.
QMimeData* WholeWordText::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(withoutJoiners(QTextDocumentFragment(textCursor()).toPlainText()));
  return data;
}

void WholeWordText::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) takeWindowColours();
  if (event->type() == QEvent::FontChange) updateGeometry();
}

// The lines laid out before hold the fonts of the application object that showed them,
// which may be gone: they are laid out with the present one's.
void WholeWordText::showEvent(QShowEvent* event) {
  document()->markContentsDirty(0, document()->characterCount());
  QTextEdit::showEvent(event);
}

void WholeWordText::takeWindowColours() {
  QPalette colours = palette();
  bool changed = false;
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor text = colours.color(group, QPalette::WindowText);
    if (colours.color(group, QPalette::Text) != text) colours.setColor(group, QPalette::Text, text), changed = true;
    if (colours.color(group, QPalette::Base) != Qt::transparent)
      colours.setColor(group, QPalette::Base, Qt::transparent), changed = true;
  }
  if (changed) setPalette(colours);
}

}  // namespace corv
