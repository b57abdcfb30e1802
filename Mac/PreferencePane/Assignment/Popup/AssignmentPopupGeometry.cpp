/*
 * Computes where the popup goes and how its contents shift while it moves.
 */
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupGeometry.h"

#include <algorithm>

namespace prefpane::assignment {

corv::ui::Rect AssignmentPopupGeometry::requiredFrame(corv::ui::Point requested, corv::ui::Size size,
                                                      double superviewWidth) {
  // Y grows upwards, so the height is subtracted to hang the frame below the point. On a page 800
  // wide, a popup 392 wide may start at 800 - 11 - 392 = 397 at most.
  corv::ui::Rect frame{requested.x, requested.y - size.height, size.width, size.height};
  const double rightmost = superviewWidth - kRightMargin - size.width;
  if (frame.x > rightmost) frame.x = rightmost;
  return frame;
}

AssignmentPopupGeometry::Move AssignmentPopupGeometry::moveFrom(const corv::ui::Rect& c, const corv::ui::Rect& t) {
  Move move;
  // Going from x 100..492 to 100..700, the right margin runs from 208 to 0.
  const double left = std::min(c.x, t.x), bottom = std::min(c.y, t.y);
  const double right = std::max(c.maxX(), t.maxX()), top = std::max(c.maxY(), t.maxY());
  move.unionFrame = corv::ui::Rect{left, bottom, right - left, top - bottom};
  // Each edge: the contents start where the current frame's edge is and end at the target's.
  move.start = Margins{c.x - left, c.y - bottom, right - c.maxX(), top - c.maxY()};
  move.target = Margins{t.x - left, t.y - bottom, right - t.maxX(), top - t.maxY()};
  return move;
}

}  // namespace prefpane::assignment
