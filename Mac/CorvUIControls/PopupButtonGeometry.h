#pragma once
// Where a popup button draws its parts and where it opens its list, in bottom-left
// coordinates.

#include <optional>

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

// The extra width a selected item's left image takes on the button.
inline constexpr double kPopupLeftImageWidth = 32;

// Title width rounded (halves away from zero) + padding + arrow image + 1, and 32 more
// with a left image.
double popupButtonIntrinsicWidth(double padding, double textWidth, double arrowWidth, bool hasLeftImage);

struct PopupButtonDrawing {
  std::optional<Rect> leftImage;  // the selected item's image
  Rect title;
  Point arrowOrigin;
};

struct PopupButtonDrawingInput {
  Rect bounds;
  Size text;                      // measured title
  Size arrow;                     // arrow image
  bool leftImage = false;         // the selected item has a left image, and it is shown
  double padding = 0;             // title to arrow
  double arrowVerticalOffset = 0;
  std::optional<double> maxWidth;
  double intrinsicWidth = 0;
  bool alignRight = false;
};

PopupButtonDrawing popupButtonDrawing(const PopupButtonDrawingInput& input);

// The list window's origin on the screen: below the button (or above it), shifted left
// by the list's text offset, or aligned on the button's right edge (8 points beyond it).
Point popupListWindowOrigin(const Rect& buttonOnScreen, const Size& list, double textOffset, bool alignRightEdge,
                            bool opensUpwards);

// Whether a choice at x (in the list's coordinates) lies in the 40-point zone at the
// list's right edge, which sends the alternate action.
bool popupChoiceInAlternateZone(const Rect& listFrame, double x);

}  // namespace corv::ui
