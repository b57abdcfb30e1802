#pragma once
// The flat bars of the scroller and the slider: a bar of a given thickness centred
// across its element's rectangle, and the slider's round knob.

#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

enum class TickMarkPosition { None, Below, Above };

// A vertical rectangle (taller than wide) narrowed to `barWidth` and centred; any other
// rectangle lowered to `barWidth` and centred. A rectangle already thinner stays.
Rect thinBarRect(const Rect& rect, float barWidth);
// The scroller's knob and track: a thin bar whose width, when it comes out as exactly 0,
// becomes 1.5 (knob) or 1.0 (track).
Rect scrollerKnobRect(const Rect& knob, float scrollerWidth);
Rect scrollerTrackRect(const Rect& track, float scrollerWidth);
// The slider's track, moved up 3 points with tick marks below and down 2 with tick marks
// above.
Rect sliderTrackRect(const Rect& bar, float sliderWidth, TickMarkPosition ticks);
// The knob: a circle of the diameter centred in the knob rectangle.
Rect sliderKnobRect(const Rect& knob, double diameter);

}  // namespace corv::ui
