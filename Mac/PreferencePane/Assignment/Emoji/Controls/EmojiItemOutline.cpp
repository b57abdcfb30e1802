/*
 * Draws a rounded frame as a child widget that shows and raises itself on creation and lets mouse
 * events through.
 */
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiItemOutline.h"

#include <QPainter>

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace prefpane {

EmojiItemOutline::EmojiItemOutline(QWidget* parent, const QRect& backgroundFrame) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(backgroundFrame);
  show();
  raise();
}

void EmojiItemOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(EmojiPickerAdditions::unicodeEmojiItemSelected(), 1.0));
  // Half the pen's width inside the edge: at width 36 the line is centred on 0.5 and 35.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
}

}  // namespace prefpane
