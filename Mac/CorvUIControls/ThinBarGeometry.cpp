/*
 * Computes centred bars and knobs as pure functions. The scroller and slider tracks start from the
 * same thinning rule, then apply their own correction.
 */
#include "Mac/CorvUIControls/ThinBarGeometry.h"

namespace corv::ui {

Rect thinBarRect(const Rect& rect, float barWidth) {
  Rect bar = rect;
  const float width = static_cast<float>(rect.width), height = static_cast<float>(rect.height);
  // A square counts as horizontal. A 16 by 100 rectangle at x 0 with a bar of 6 becomes x 5, width
  // 6.
  if (height > width) {
    if (barWidth < width) {
      bar.x = static_cast<float>(rect.x) + (width - barWidth) / 2;
      bar.width = barWidth;
    }
  } else if (height > barWidth) {
    bar.y = static_cast<float>(rect.y) + (height - barWidth) / 2;
    bar.height = barWidth;
  }
  return bar;
}

namespace {
Rect withMinimumWidth(Rect bar, double widthForZero) {
  // Only the width grows, to the right of the centred x; a horizontal bar thinned to height 0
  // keeps that height.
  if (bar.width == 0) bar.width = widthForZero;
  return bar;
}
}  // namespace

Rect scrollerKnobRect(const Rect& knob, float scrollerWidth) {
  return withMinimumWidth(thinBarRect(knob, scrollerWidth), 1.5);
}

Rect scrollerTrackRect(const Rect& track, float scrollerWidth) {
  return withMinimumWidth(thinBarRect(track, scrollerWidth), 1.0);
}

Rect sliderTrackRect(const Rect& bar, float sliderWidth, TickMarkPosition ticks) {
  Rect track = thinBarRect(bar, sliderWidth);
  const bool horizontal = !(bar.height > bar.width);
  // A 100 by 20 bar at y 0 with thickness 4 starts at y 8; ticks below make it 11, ticks above 6.
  if (horizontal && bar.height > sliderWidth) {
    if (ticks == TickMarkPosition::Below) track.y += 3;
    if (ticks == TickMarkPosition::Above) track.y -= 2;
  }
  return track;
}

Rect sliderKnobRect(const Rect& knob, double diameter) {
  return Rect{knob.x + (knob.width - diameter) / 2, knob.y + (knob.height - diameter) / 2, diameter, diameter};
}

}  // namespace corv::ui
