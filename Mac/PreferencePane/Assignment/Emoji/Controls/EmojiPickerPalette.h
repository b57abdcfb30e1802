#pragma once
// The emoji pickers' dark look on a plain widget: the tab bar's background, light grey text.

#include <QPalette>
#include <QWidget>

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace prefpane::emojipalette {

inline void paintDark(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, EmojiPickerAdditions::tabBarBackgroundColor());
  palette.setColor(QPalette::Base, EmojiPickerAdditions::tabBarBackgroundColor());
  palette.setColor(QPalette::WindowText, EmojiPickerAdditions::unicodeEmojiPickerTextColor());
  widget->setPalette(palette);
}

}  // namespace prefpane::emojipalette
