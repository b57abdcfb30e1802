#pragma once
// How the item list of a popup is sized and where each item draws its text and right
// image, in the controls' bottom-left coordinates.

#include <optional>

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

struct PopupListLayout {
  Rect matrixFrame;       // the column of items
  bool scrolls = false;   // taller than the maximum: the column sits in a scroll view
  Rect contentFrame;      // the scroll view when it scrolls, else the column
  double cellWidth = 0;   // width each item cell is given
  Rect listFrame;         // the whole list
};

// The width of the scroller a scrolling list shows.
inline constexpr double kPopupScrollerWidth = 8;
// Lists taller than this scroll (the popup button's choice).
inline constexpr double kPopupMaxContentHeight = 550;

// `frame`: the frame the list is created with; `widestCell`: the widest item cell;
// `matrixHeight`: all rows together; `minWidth`/`maxWidth`: the caller's popup width and
// maximum width; `margin`: the items' edge-to-text margin; `maxContentHeight`: height
// above which the list scrolls.
PopupListLayout popupListLayout(const Rect& frame, double widestCell, double matrixHeight,
                                std::optional<double> minWidth, std::optional<double> maxWidth, double margin,
                                double maxContentHeight);

// Where an item's text goes in its cell `cell`: after the margin, before the right image
// (when `rightImageHeight` is given) and within `maxWidth`.
Rect popupItemTextRect(const Rect& cell, double margin, std::optional<double> rightImageHeight,
                       std::optional<double> maxWidth);
// The square the right image is drawn in.
Rect popupItemRightImageRect(const Rect& cell, double rightImageHeight);

// The list's text offset: margin − 2.
double popupTextOffset(double margin);

// Whether a click at a point of the popup's bottom-up coordinates, truncated toward zero
// to whole points, falls inside the popup of that size.
bool popupClickIsInside(const Point& point, const Size& size);

// Whether y lies in the band from height − 40 to height − 13 (both whole points, both included).
bool popupBandContains(double viewHeight, int y);

}  // namespace corv::ui
