/*
 * Paints a disc that fills the widget and centres the number on it. The setters store their value
 * and ask for a repaint; paintEvent does the drawing and first asks drawsSomething(), so callers
 * can learn what the next paint will do without painting.
 */
#include "Mac/PreferencePane/AppSS/QBUIBadge.h"

#include <QFontMetricsF>
#include <QPainter>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"

QBUIBadge::QBUIBadge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void QBUIBadge::setNumber(std::uint64_t number) {
  number_ = number;
  update();
}

void QBUIBadge::setShowWhenZero(bool show) {
  showWhenZero_ = show;
  update();
}

bool QBUIBadge::drawsSomething() const {
  if (number_ == 0 && !showWhenZero_) return false;
  return width() > 0 && height() > 0;
}

void QBUIBadge::paintEvent(QPaintEvent*) {
  if (!drawsSomething()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(prefpane::appcells::cyan());
  painter.drawEllipse(QRectF(rect()));
  const QString text = QString::number(number_);
  const QFont font = prefpane::appcells::defaultSheetFont(16);
  const QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(text);
  // The disc is already painted here, so text without width leaves a bare disc.
  if (textWidth <= 0) return;
  painter.setFont(font);
  painter.setPen(prefpane::appcells::black());
  // Centred, 2 points above the middle (the unflipped +2 of the text's origin).
  const double x = width() / 2.0 - textWidth / 2;
  // The rectangle's top: with a height of 28 and a 20-point font height it is 14 - 10 - 2 = 2.
  const double y = height() / 2.0 - metrics.height() / 2 - 2;
  painter.drawText(QRectF(x, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
}
