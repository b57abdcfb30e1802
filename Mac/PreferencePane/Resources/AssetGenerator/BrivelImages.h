#pragma once
// The settings window's own pictures: the battery and connection icons of the device
// header, the device-change button's chevrons, the receivers' logos, the gesture editors'
// directions, the tours' stand-in for an application icon, installation marks and the
// application rows' play button, plain and hovered, the host rows' Bluetooth logo, and the
// controls' application-specific settings glyph, its adding mark and the up and down
// chevrons of the buttons that open more. Each is drawn in points, so one drawing gives the
// 1x and the 2x picture.

#include <QPainter>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

namespace brivel::assets {

struct BrivelImage {
  std::string name;
  QSize pointSize;
  // Draws the picture on a canvas of pointSize points (the painter is scaled for 2x).
  std::function<void(QPainter&)> paint;
};

// Every picture of the window, in the order they are written.
const std::vector<BrivelImage>& brivelImages();

}  // namespace brivel::assets
