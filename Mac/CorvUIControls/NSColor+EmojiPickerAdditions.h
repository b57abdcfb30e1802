/*
 * Declares plain functions without arguments or state, so a caller can ask for a colour at any
 * time.
 */
#pragma once
// The emoji picker's colours.

#include <QColor>

namespace EmojiPickerAdditions {

QColor tabBarBackgroundColor();
QColor unicodeEmojiPickerTextColor();
QColor unicodeEmojiItemSelected();
QColor unicodeEmojiItemHovering();
QColor unicodeEmojiSearchButtonColor();
QColor unicodeEmojiSearchFieldNormalStateBorder();
QColor unicodeEmojiToolTipTextColor();

}  // namespace EmojiPickerAdditions
