/*
 * Sizes a popup's list, places text and image inside an item, and tests points against the popup.
 * The layout function settles the column's width first, then whether it scrolls, since the content
 * and list frames depend on both. Several steps go through float or truncation, so results can
 * differ slightly from plain double arithmetic.
 */
#include "Mac/CorvUIControls/PopupListGeometry.h"

#include <algorithm>
#include <cmath>

namespace corv::ui {

PopupListLayout popupListLayout(const Rect& frame, double widestCell, double matrixHeight,
                                std::optional<double> minWidth, std::optional<double> maxWidth, double margin,
                                double maxContentHeight) {
  PopupListLayout layout;
  const double widest = std::trunc(widestCell);
  // A widest cell of 120.7 with margin 10 gives 120 + 20 + 6 = 146. The minimum is applied before
  // the maximum, so the maximum wins if they conflict.
  float width = static_cast<float>(widest) + 2 * static_cast<float>(margin) + 6;
  if (minWidth && *minWidth > width) width = static_cast<float>(*minWidth);
  if (maxWidth && width > *maxWidth) width = static_cast<float>(*maxWidth);
  layout.matrixFrame = Rect{0, 0, width, matrixHeight};
  double extraWidth = 0, cellIncrement = 1;
  if (matrixHeight > maxContentHeight) {
    layout.scrolls = true;
    layout.contentFrame = Rect{0, 0, width + kPopupScrollerWidth, maxContentHeight};
    extraWidth = margin;
    cellIncrement = 2;
  } else {
    layout.contentFrame = layout.matrixFrame;
  }
  // Cells never get narrower than the widest one, even when the maximum width has cut the column
  // below it.
  layout.cellWidth = std::max(widest, width + cellIncrement);
  const double contentHeight = layout.contentFrame.height;
  // Lowering y by the growth in height keeps the top edge in place: a frame at y 300, 20 high,
  // with content of 100 moves to y 220, and the top stays at 320. At the bottom limit of 0 the top
  // rises instead.
  layout.listFrame = Rect{frame.x, std::max(0.0, frame.y - (contentHeight - frame.height)),
                          layout.contentFrame.width + extraWidth, contentHeight};
  return layout;
}

namespace {
struct RightImage {
  float side, pad;
};
// The image is at most as tall as the cell and centred with a whole-point pad: height 17 in a cell
// of 24 gives 3.5, rounded to 4.
RightImage rightImage(const Rect& cell, double imageHeight) {
  const float side = std::min(static_cast<float>(cell.height), static_cast<float>(imageHeight));
  const float pad = std::round((static_cast<float>(cell.height) - side) / 2);
  return {side, pad};
}
}  // namespace

Rect popupItemTextRect(const Rect& cell, double margin, std::optional<double> rightImageHeight,
                       std::optional<double> maxWidth) {
  Rect text = cell;
  const float m = static_cast<float>(margin) - 1;
  text.x += m;
  text.width -= m;
  float reserved = 0;
  if (rightImageHeight) {
    const RightImage image = rightImage(cell, *rightImageHeight);
    // Must match the offsets in popupItemRightImageRect(). For a cell 200 × 24 at x 0, margin 10
    // and image height 16, the text runs from 9 to 175, exactly where the image starts.
    reserved = image.pad + image.side + 5;
    text.width -= reserved;
  }
  if (maxWidth) text.width = std::min(*maxWidth - m - reserved - 10, text.width);
  return text;
}

Rect popupItemRightImageRect(const Rect& cell, double rightImageHeight) {
  const RightImage image = rightImage(cell, rightImageHeight);
  return Rect{cell.x + cell.width - image.side - image.pad - 5, cell.y + image.pad, image.side, image.side};
}

double popupTextOffset(double margin) { return static_cast<float>(margin) - 2.0f; }

bool popupClickIsInside(const Point& point, const Size& size) {
  // Truncation goes toward zero, so −0.5 becomes 0 and counts as inside.
  const double x = std::trunc(point.x), y = std::trunc(point.y);
  return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

bool popupBandContains(double viewHeight, int y) {
  const int low = static_cast<int>(viewHeight - 40), high = static_cast<int>(viewHeight - 13);
  return y >= low && y <= high;
}

}  // namespace corv::ui
