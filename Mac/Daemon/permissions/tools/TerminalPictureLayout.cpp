#include "Mac/Daemon/permissions/tools/TerminalPictureLayout.h"

#include <QFontMetricsF>

namespace agent {

namespace {

const QString kPromptSign = QStringLiteral("$");

QFont monospaceOf(qreal pointSize) {
  QFont mono(QStringLiteral("Monospace"));
  mono.setPointSizeF(pointSize);
  mono.setStyleHint(QFont::Monospace);
  return mono;
}

// What the glyphs of `text` drawn at `baseline` cover: its advance and its ink.
QRectF boxOf(const QFontMetricsF& metrics, const QString& text, QPointF baseline) {
  const QRectF advance(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                       metrics.height());
  return advance.united(metrics.boundingRect(text).translated(baseline));
}

// `line` broken at spaces into lines no wider than `width` (a word wider than that stays
// whole on a line of its own).
QStringList wrapped(const QString& line, const QFontMetricsF& metrics, qreal width) {
  QStringList out;
  QString current;
  for (const QString& word : line.split(QLatin1Char(' '))) {
    const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
    if (current.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
      current = longer;
    } else {
      out.push_back(current);
      current = word;
    }
  }
  out.push_back(current);
  return out;
}

TerminalPictureLayout layoutAt(const QString& command, QSizeF size, qreal pointSize) {
  TerminalPictureLayout layout;
  layout.size = size;
  layout.font = monospaceOf(pointSize);
  const QFontMetricsF metrics(layout.font);
  const qreal lineHeight = metrics.height() * 1.4;
  const qreal indent = TerminalPictureLayout::kMargin + metrics.horizontalAdvance(kPromptSign + QLatin1Char(' '));
  const qreal cursorWidth = metrics.averageCharWidth();
  const qreal cursorGap = 4;
  const qreal width = size.width() - TerminalPictureLayout::kMargin - indent;
  layout.promptBaseline = QPointF(TerminalPictureLayout::kMargin, TerminalPictureLayout::kTextTop + metrics.ascent());
  layout.promptBox = boxOf(metrics, kPromptSign, layout.promptBaseline);
  QStringList lines;
  const QStringList typed = TerminalPictureLayout::typedLines(command);
  for (int i = 0; i < typed.size(); ++i) {
    // The last line leaves room for the cursor.
    const qreal room = i + 1 == typed.size() ? width - cursorGap - cursorWidth : width;
    lines += wrapped(typed[i], metrics, room);
  }
  qreal top = TerminalPictureLayout::kTextTop;
  for (const QString& text : lines) {
    const QPointF baseline(indent, top + metrics.ascent());
    layout.lines.push_back({text, baseline, boxOf(metrics, text, baseline)});
    top += lineHeight;
  }
  const TerminalPictureLayout::Line& last = layout.lines.back();
  layout.cursor = QRectF(indent + metrics.horizontalAdvance(last.text) + cursorGap,
                         last.baseline.y() - metrics.ascent(), cursorWidth, metrics.height());
  return layout;
}

}  // namespace

QStringList TerminalPictureLayout::typedLines(const QString& command) {
  QStringList lines = command.split(QStringLiteral(" && "));
  for (int i = 0; i + 1 < lines.size(); ++i) lines[i] += QStringLiteral(" &&");
  return lines;
}

TerminalPictureLayout TerminalPictureLayout::of(const QString& command, QSizeF size) {
  TerminalPictureLayout layout;
  for (qreal pointSize = kLargestPointSize; pointSize >= kSmallestPointSize; pointSize -= 0.5) {
    layout = layoutAt(command, size, pointSize);
    if (layout.fits()) break;
  }
  return layout;
}

bool TerminalPictureLayout::fits() const {
  const QRectF inside(kInset, kInset, size.width() - 2 * kInset, size.height() - kInset - kBottomMargin);
  if (!inside.contains(promptBox) || !inside.contains(cursor)) return false;
  for (const Line& line : lines)
    if (!inside.contains(line.box)) return false;
  return true;
}

}  // namespace agent
