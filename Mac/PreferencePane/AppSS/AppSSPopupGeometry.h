#pragma once
// The popup's placement and its resize when it switches panels, in the unflipped
// coordinates of the view it floats over (y grows upwards).

#include <cstdint>

namespace prefpane {

struct AppSSFrame {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const AppSSFrame&) const = default;
};

// The popup's frame over a view of fw x fh for nib content of nw x nh: one panel (nw / 3)
// wide, its top right corner 35 points from the right edge and 12 below the top.
AppSSFrame popupFrameInFrontmostView(double contentWidth, double contentHeight, double frontmostWidth,
                                     double frontmostHeight);

// The button that opens the popup, in the frontmost view's top-down coordinates.
struct AppSSButtonPlace {
  double left = 0, top = 0, width = 0, height = 0;
};

// Where the popup opens at its button: its left edge at the button's (inside the view), just
// below the button when the room down to the view's bottom holds the popup or is the larger,
// else just above it, growing upwards from there. `topLimit`: how far down the view the
// popup may reach up to (below the page's tab row). `room`: the most height it has there.
struct AppSSPlacement {
  AppSSFrame frame;
  bool growsUpward = false;
  double room = 0;
};
AppSSPlacement popupPlacementAtButton(double width, double height, const AppSSButtonPlace& button,
                                      double frontmostWidth, double frontmostHeight, double topLimit);

// One switch of panels.
struct AppSSPanelSwitch {
  double delta = 0;      // the height change, whole points
  AppSSFrame frame;      // the popup's new frame (top edge kept)
  double speed = 1;      // the resize's share of the longest resize
  double target = 0;     // the sliding container's leading offset
};

struct AppSSPanelHeights {
  double original[3] = {0, 0, 0};  // per panel, the popup height that is not its table
  double maximum = 0;
};

// `tableHeight` is the height of the panel's list (unused for panel 0); panel 2 never makes
// the popup smaller. Any other index asks for height 0 (clamped like the others). The top
// edge stays where it is, or the bottom edge for a popup that grows upwards.
AppSSPanelSwitch switchToPanel(unsigned index, const AppSSFrame& popup, const AppSSPanelHeights& heights,
                               double tableHeight, double containerWidth, bool growsUpward = false);

// x rounded to whole points, halves away from zero, in single precision.
double roundedHalfAwayFromZero(double x);

}  // namespace prefpane
