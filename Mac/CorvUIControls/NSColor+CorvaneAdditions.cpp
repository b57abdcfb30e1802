/*
 * Builds a fresh QColor on each call, so nothing is shared between callers. The neutral greys pass
 * one level from 0 to 255 through grey(), where a higher level is lighter. The ostrel greys are
 * spelt out because their channels differ slightly, as in 34, 36, 37.
 */
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace CorvaneAdditions {

namespace {
QColor grey(int white) { return QColor(white, white, white); }
}  // namespace

QColor corvaneTealColor() { return QColor(26, 170, 165); }
QColor corvaneUIDarkGrayTextColor() { return grey(63); }
QColor corvaneUIGrayTextColor() { return grey(127); }
QColor corvaneUILightGrayTextColor() { return grey(191); }
QColor separatorLineColor() { return grey(235); }
QColor deviceSelectorGridLineColor() { return grey(225); }
QColor backgroundGray() { return grey(246); }
QColor disabledGray() { return grey(176); }
QColor borderGray() { return grey(200); }
QColor ostrelBlack() { return QColor(0, 0, 0); }
QColor ostrelDarkGray() { return QColor(34, 36, 37); }
QColor ostrelGray() { return QColor(88, 90, 91); }
QColor ostrelMediumGray() { return QColor(107, 109, 109); }
QColor ostrelLightGray() { return QColor(130, 131, 132); }
QColor ostrelWhite() { return QColor(255, 255, 255); }
QColor ostrelCiano() { return QColor(1, 234, 209); }
// Alpha 0.5 lets the background show through; the channels are divided by 255 because fromRgbF
// takes 0 to 1.
QColor ostrelCianoTransparent() { return QColor::fromRgbF(2 / 255.0f, 234 / 255.0f, 209 / 255.0f, 0.5f); }
QColor ostrelRed() { return QColor(234, 66, 77); }

}  // namespace CorvaneAdditions
