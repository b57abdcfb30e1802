/*
 * Computes positions for a popup button and its list from measured sizes, holding no state. The
 * intrinsic width is fed back into the drawing input, where it decides how far the title must
 * shrink.
 */
#include "Mac/CorvUIControls/PopupButtonGeometry.h"

namespace corv::ui {

double popupButtonIntrinsicWidth(double padding, double textWidth, double arrowWidth, bool hasLeftImage) {
  double width = padding + roundHalfAway(textWidth) + arrowWidth + 1;
  if (hasLeftImage) width += kPopupLeftImageWidth;
  return width;
}

PopupButtonDrawing popupButtonDrawing(const PopupButtonDrawingInput& in) {
  PopupButtonDrawing out;
  double left = 0;
  if (in.leftImage) {
    out.leftImage = Rect{2, 5, 25, 25};
    left = kPopupLeftImageWidth;
  }
  double textWidth = in.text.width;
  // Only the title gives way: with an intrinsic width of 140 and a maximum of 100, the text loses
  // 40.
  if (in.maxWidth) {
    const double excess = in.intrinsicWidth - *in.maxWidth;
    if (excess > 0) textWidth -= excess;
  }
  // Without a left image this puts the arrow's end on the right edge. Bounds 200, padding 5, text
  // 80 and arrow 10 give left = 104.5 and an arrow from 190 to 200.
  if (in.alignRight) left += in.bounds.width - (in.padding + textWidth + 0.5 + in.arrow.width);
  out.title = Rect{left, (in.bounds.height - in.text.height) * 0.5, textWidth, in.text.height};
  out.arrowOrigin = Point{in.bounds.x + left + textWidth + in.padding + 0.5,
                          in.bounds.y + (in.bounds.height - in.arrow.height) * 0.5 - 0.5 + in.arrowVerticalOffset};
  return out;
}

Point popupListWindowOrigin(const Rect& button, const Size& list, double textOffset, bool alignRightEdge,
                            bool opensUpwards) {
  double x = button.x - textOffset;
  if (alignRightEdge) x -= list.width - button.width - 8;
  // The origin is the list's bottom-left corner, so opening downwards must subtract the whole list
  // height to make its top meet the button's bottom.
  const double y = opensUpwards ? button.y + button.height : button.y - list.height;
  return {x, y};
}

bool popupChoiceInAlternateZone(const Rect& listFrame, double x) { return listFrame.x + listFrame.width - x <= 40; }

}  // namespace corv::ui
