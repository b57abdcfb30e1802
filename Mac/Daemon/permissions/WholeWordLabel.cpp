#include "Mac/Daemon/permissions/WholeWordLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace agent {

namespace {

// A character of a word written with spaces around it.
bool isWordCharacter(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; }

// Whether a line that ends before text[at] ends inside such a word.
bool insideWord(const QString& text, qsizetype at) {
  return at > 0 && at < text.size() && isWordCharacter(text[at - 1]) && isWordCharacter(text[at]);
}

// A line's text as it is drawn: without the spaces and line break it ends with.
QString drawnPart(const QString& line) {
  qsizetype length = line.size();
  while (length > 0 && line[length - 1].isSpace()) --length;
  return line.left(length);
}

}  // namespace

WholeWordLabel::WholeWordLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

QStringList WholeWordLabel::linesOf(const QString& text, const QFontMetricsF& metrics, qreal width) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  // The next place after `at` where the type's rules let a line end and no word is cut.
  const auto nextEnd = [&](qsizetype at) {
    breaks.setPosition(at);
    do at = breaks.toNextBoundary();
    while (at >= 0 && insideWord(text, at));
    return at < 0 ? text.size() : at;
  };
  QStringList lines;
  for (qsizetype start = 0; start < text.size();) {
    // As far as fits; the first word also where it does not.
    qsizetype end = nextEnd(start);
    while (end < text.size() && text[end - 1] != QLatin1Char('\n')) {
      const qsizetype further = nextEnd(end);
      if (metrics.horizontalAdvance(drawnPart(text.mid(start, further - start))) > width) break;
      end = further;
    }
    lines.push_back(text.mid(start, end - start));
    start = end;
  }
  return lines;
}

QStringList WholeWordLabel::linesAt(int width) const { return linesOf(text(), QFontMetricsF(font()), width); }

QSize WholeWordLabel::sizeAt(qreal width) const {
  const QFontMetricsF metrics(font());
  const QStringList lines = linesOf(text(), metrics, width);
  qreal widest = 0;
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(drawnPart(line)));
  const QMargins margins = contentsMargins();
  return QSize(static_cast<int>(std::ceil(widest)) + margins.left() + margins.right(),
               static_cast<int>(std::ceil(lines.size() * metrics.lineSpacing())) + margins.top() + margins.bottom());
}

bool WholeWordLabel::hasHeightForWidth() const { return true; }

int WholeWordLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return sizeAt(std::max(0, width - margins.left() - margins.right())).height();
}

// The widest word, a line of its own.
QSize WholeWordLabel::minimumSizeHint() const {
  const int width = sizeAt(0).width();
  return QSize(width, heightForWidth(width));
}

// As wide as the text's longest line, up to some 80 characters.
QSize WholeWordLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  const int longest = sizeAt(QWIDGETSIZE_MAX).width();
  const int comfortable = QFontMetrics(font()).averageCharWidth() * 80 + margins.left() + margins.right();
  const int width = std::max(minimumSizeHint().width(), std::min(longest, comfortable));
  return QSize(width, heightForWidth(width));
}

void WholeWordLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect contents = contentsRect();
  const QFontMetricsF metrics(font());
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  QPointF baseline(contents.left(), contents.top() + metrics.ascent());
  for (const QString& line : linesOf(text(), metrics, contents.width())) {
    painter.drawText(baseline, drawnPart(line));
    baseline.ry() += metrics.lineSpacing();
  }
}

}  // namespace agent
