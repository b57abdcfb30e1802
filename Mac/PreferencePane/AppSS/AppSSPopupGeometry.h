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
// the popup smaller. Any other index asks for height 0 (clamped like the others).
AppSSPanelSwitch switchToPanel(unsigned index, const AppSSFrame& popup, const AppSSPanelHeights& heights,
                               double tableHeight, double containerWidth);

// x rounded to whole points, halves away from zero, in single precision.
double roundedHalfAwayFromZero(double x);

}  // namespace prefpane
