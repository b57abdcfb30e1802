#pragma once
// The geometry of the device selector's grid by the number of devices: tile size, picture
// ratio, the size and title size of a tile's button, and the grid's height. Up to three
// columns; from seven devices on the grid scrolls.

#include <QSizeF>

#include <cstddef>

namespace prefpane {

struct DeviceSelectorLayout {
  static constexpr int kColumns = 3;
  static constexpr double kMinimumGridHeight = 583;
  // From this many devices on, the grid scrolls.
  static constexpr size_t kScrollingFrom = 7;
  // Room given to the scroller: the scroller's width plus this.
  static constexpr double kScrollerAllowance = 23;

  // The tile for n devices in a clip view of width `width` (the offset added) and height `height`.
  static QSizeF tileSize(size_t n, double width, double height);
  static double imageRatio(size_t n);
  static double hoverImageRatio(size_t n) { return imageRatio(n) + 0.07; }
  struct Button {
    QSizeF size;
    double titleSize;
  };
  static Button buttonFor(size_t n);
  static double gridHeight(size_t n, double tileHeight);
};

}  // namespace prefpane
