/*
 * Returns fixed colours as fractions from 0 to 1, built anew on each call, with the optional
 * fourth argument as opacity.
 */
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"

namespace EmojiPickerAdditions {

QColor tabBarBackgroundColor() { return QColor::fromRgbF(0.125f, 0.125f, 0.125f, 0.92f); }
QColor unicodeEmojiPickerTextColor() { return QColor::fromRgbF(0.906f, 0.906f, 0.906f); }
QColor unicodeEmojiItemSelected() { return QColor::fromRgbF(0.0f, 0.918f, 0.916f); }
// Same channels as the selected colour at a tenth of its opacity, so a change to one usually
// belongs in both.
QColor unicodeEmojiItemHovering() { return QColor::fromRgbF(0.0f, 0.918f, 0.916f, 0.1f); }
QColor unicodeEmojiSearchButtonColor() { return QColor::fromRgbF(0.345f, 0.353f, 0.357f); }
QColor unicodeEmojiSearchFieldNormalStateBorder() { return QColor::fromRgbF(0.541f, 0.545f, 0.549f); }
QColor unicodeEmojiToolTipTextColor() { return QColor::fromRgbF(0.969f, 0.976f, 0.976f); }

}  // namespace EmojiPickerAdditions
