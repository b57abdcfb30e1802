#pragma once
// The suite's named colours: brand colours, text greys and the dark theme's palette.

#include <QColor>

namespace CorvaneAdditions {

QColor corvaneTealColor();
QColor corvaneUIDarkGrayTextColor();
QColor corvaneUIGrayTextColor();
QColor corvaneUILightGrayTextColor();
QColor separatorLineColor();
QColor deviceSelectorGridLineColor();
QColor backgroundGray();
QColor disabledGray();
QColor borderGray();
QColor ostrelBlack();
QColor ostrelDarkGray();
QColor ostrelGray();
QColor ostrelMediumGray();
QColor ostrelLightGray();
QColor ostrelWhite();
QColor ostrelCiano();
QColor ostrelCianoTransparent();
QColor ostrelRed();

}  // namespace CorvaneAdditions
