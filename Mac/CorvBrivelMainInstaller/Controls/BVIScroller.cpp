/*
 * Paints a vertical scroll bar by hand, a translucent track first and the knob over it, while the
 * position and the mouse handling stay with QScrollBar.
 */
#include "Mac/CorvBrivelMainInstaller/Controls/BVIScroller.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "Mac/CorvBrivelMainInstaller/Controls/ColorAdditions.h"

QRectF BVIScroller::trackRect() const { return QRectF(5.5, 0, 4, height()); }

// The style supplies the slider's vertical place and length; replacing only the inset and width
// keeps the drawn knob level with the part that reacts to the mouse.
QRectF BVIScroller::knobRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  return QRectF(knob.x() + 5.5, knob.y(), 4, knob.height());
}

void BVIScroller::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(trackRect(), Additions::colorWithRGBAValue(0x00000033));
  painter.fillRect(knobRect(), Qt::black);
}
