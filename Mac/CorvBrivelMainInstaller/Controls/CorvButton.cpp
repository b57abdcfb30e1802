/*
 * Draws a button from its public fields and turns a left press and release into a click. The
 * label's font determines its measured size, which in turn decides both the size the button asks
 * for and where the text is painted. The fields are plain data, so after changing one the owner
 * has to ask for a repaint.
 */
#include "Mac/CorvBrivelMainInstaller/Controls/CorvButton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"

CorvButton::CorvButton(QWidget* parent) : QAbstractButton(parent) {}

QFont CorvButton::labelFont() const {
  QFont font(fontName.isEmpty() ? QStringLiteral("Helvetica") : fontName);
  if (fontName.isEmpty()) font.setBold(true);
  // Without a set size the label follows the button: 40 pixels high gives 20-pixel text. At height
  // 0 no size is set, since Qt accepts only positive pixel sizes.
  const double size = fontSize != 0 ? fontSize : height() / 2.0;
  if (size > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return font;
}

QSize CorvButton::labelSize() const {
  QFontMetricsF metrics(labelFont());
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label()))), static_cast<int>(std::ceil(metrics.height())));
}

QSize CorvButton::intrinsicContentSize() const {
  const QSize bounds = size();
  if (bounds.width() == 0) return bounds;
  const QSize text = labelSize();
  // Width and height are decided separately: a 100 x 20 button with a 120 x 12 label asks for 150
  // x 20.
  return QSize(bounds.width() >= text.width() ? bounds.width() : text.width() + 30,
               bounds.height() >= text.height() ? bounds.height() : text.height() + 30);
}

void CorvButton::paintEvent(QPaintEvent*) {
  if (width() == 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColor.isValid() ? backgroundColor : Additions::corvDarkGreyTwoColor());
  if (borderColor.isValid() && borderThickness != 0) {
    // Twice the thickness on the edge, clipped to the bounds: the thickness shows inside.
    painter.save();
    painter.setClipRect(rect());
    painter.setPen(QPen(borderColor, 2 * borderThickness));
    painter.drawRect(QRectF(rect()));
    painter.restore();
  }
  const QSize text = labelSize();
  if (text.width() == 0) return;
  painter.setFont(labelFont());
  painter.setPen(fontColor.isValid() ? fontColor : QColor(Qt::white));
  painter.drawText(QRectF(width() / 2.0 - text.width() / 2.0, height() / 2.0 - text.height() / 2.0, text.width(),
                          text.height()),
                   Qt::AlignCenter, label());
}

void CorvButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The base class handler is not called, so this flag, and not isDown(), holds the state of the
  // press.
  pressed = true;
}

void CorvButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed) return;
  // Cleared before click(), so that a handler run by the click already finds the button released.
  // A release outside the bounds clears it too, without a click.
  pressed = false;
  if (rect().contains(event->position().toPoint())) click();
}
