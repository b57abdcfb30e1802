#include "Mac/PreferencePane/Assignment/Emoji/Controls/CorvaneEmojiItemBackgroundView.h"

#include <QPainter>
#include <QPainterPath>

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

CorvaneEmojiItemBackgroundView::CorvaneEmojiItemBackgroundView(QWidget* parent)
    : QWidget(parent), backgroundColor_(EmojiPickerAdditions::tabBarBackgroundColor()) {}

void CorvaneEmojiItemBackgroundView::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  update();
}

void CorvaneEmojiItemBackgroundView::setBackgroundColor(const QColor& color) {
  backgroundColor_ = color;
  update();
}

void CorvaneEmojiItemBackgroundView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  painter.fillPath(path, backgroundColor_);
}
