#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiTileButton.h"

#include <QMouseEvent>

namespace prefpane {

void EmojiTileButton::mousePressEvent(QMouseEvent* event) {
  clickCount_ = 1;
  CorvaneToolTipButton::mousePressEvent(event);
}

void EmojiTileButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press of a double click as this event; it presses the button again.
  CorvaneToolTipButton::mousePressEvent(event);
  clickCount_ = 2;
}

}  // namespace prefpane
