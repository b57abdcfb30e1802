/*
 * Strokes a rounded outline just inside the widget's edge and leaves the inside unfilled.
 */
#include "Mac/PreferencePane/Pages/Hopline/HoprHighlightView.h"

#include <QPainter>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

void HoprHighlightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(CorvaneAdditions::borderGray(), kBorderWidth));
  // The stroke is centred on its path, so half its width would otherwise be cut off.
  const double inset = kBorderWidth / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
}

}  // namespace prefpane
