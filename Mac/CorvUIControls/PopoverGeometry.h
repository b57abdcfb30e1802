#pragma once
// The message bubble's size, place and outline, in bottom-left coordinates: the bubble
// sits beside its target on the side the gravity names, its arrow tip level with the
// target's middle.

#include <QPainterPath>
#include <QString>

#include "Mac/CorvUIControls/TextAttributes.h"
#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {

inline constexpr double kPopoverMaxTextWidth = 250;

struct PopoverLayout {
  Rect frame;        // in the popover's superview
  double arrowY = 0; // the arrow tip's height inside the bubble
  Rect box;          // the text box inside the bubble
  QPainterPath outline;  // in the bubble's own coordinates
};

// `text`: the message's width (one line, at most 250, whole points) and height.
PopoverLayout popoverLayout(const Size& text, const Rect& target, int fulcrum, int gravity);

// The height of a text laid out at a fixed width, one line height per line (20 without
// one), at least one line, rounded up: (width, height).
Size sizeWithAttributesForFixedWidth(const QString& text, const TextAttributes& attributes,
                                     std::optional<double> lineHeight, double width);

// The message's text width: its single-line width, at most 250, rounded up.
double popoverTextWidth(const QString& text, const TextAttributes& attributes);

}  // namespace corv::ui
