#pragma once
// Where a notice window goes. Rectangles here are measured as the notices' layout rules
// are written: x to the right, y up from the bottom of the first screen (the one with the
// menu bar, Qt's primary screen); NoticeScreens turns Qt's screens into them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/plist/Value.h"

namespace agent {

struct NoticeRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const NoticeRect&) const = default;
};

struct NoticeScreen {
  NoticeRect frame;
  NoticeRect visibleFrame;  // without the panels (menu bar, dock)
};

namespace notice_placement {

// The window's frame for its style and kind, from its size, the frames of the screen
// that holds it (zero rectangles when on none) and of the main screen, and the
// "Position" option (fractions of the free room) when the notice has one.
NoticeRect frameFor(const std::string& style, const std::string& kind, double w, double h,
                    const NoticeScreen& screen, const NoticeScreen& mainScreen,
                    std::optional<std::pair<double, double>> position);

// The "Position" option of a notice's options: a point of two numbers, as an array
// [x, y] or as the text "{x, y}". None when absent or not such a point.
std::optional<std::pair<double, double>> positionOption(const std::optional<plist::Dictionary>& options);

// The microphone notice's 48 x 48 square at the right edge under the menu bar of the
// first screen, and the zero-width strip just beyond it it slides from.
NoticeRect restingFrame(const NoticeScreen& first);
NoticeRect hiddenFrame(const NoticeScreen& first);

// Converts between Qt's top-down global coordinates and the rules' bottom-up ones
// (the same flip both ways) about the height of the first screen.
NoticeRect flipped(const NoticeRect& r, double firstScreenHeight);

}  // namespace notice_placement

}  // namespace agent
