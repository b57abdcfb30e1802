/*
 * Pure arithmetic that places the popup and sizes its panel switches, with no state kept between
 * calls. A placement's frame and growsUpward are what switchToPanel takes to work out the next
 * frame. Button positions count down from the top and frames count up from the bottom, so a y here
 * is the view's height minus a distance from the top.
 */
#include "Mac/PreferencePane/AppSS/AppSSPopupGeometry.h"

#include <algorithm>
#include <cmath>

namespace prefpane {

AppSSFrame popupFrameInFrontmostView(double contentWidth, double contentHeight, double frontmostWidth,
                                     double frontmostHeight) {
  const double panelWidth = contentWidth / 3;
  return {frontmostWidth - (35 + panelWidth), frontmostHeight - (12 + contentHeight), panelWidth, contentHeight};
}

namespace {
// Between the popup and its button, and the popup and the view's bottom.
constexpr double kButtonGap = 4;
constexpr double kBottomMargin = 4;
}  // namespace

AppSSPlacement popupPlacementAtButton(double width, double height, const AppSSButtonPlace& button,
                                      double frontmostWidth, double frontmostHeight, double topLimit) {
  const double belowTop = button.top + button.height + kButtonGap;
  const double roomBelow = frontmostHeight - kBottomMargin - belowTop;
  const double aboveBottom = button.top - kButtonGap;
  const double roomAbove = aboveBottom - topLimit;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires; a popup
  // wider than the view starts at 0.
  const double x = std::clamp(button.left, 0.0, std::max(0.0, frontmostWidth - width));
  AppSSPlacement placement;
  // With a view 500 high and a button at top 100, height 20, belowTop is 124 and roomBelow 372; a
  // popup of 200 gets y 176. If neither side holds it, the frame still has the full height and
  // only `room` tells.
  if (roomBelow >= height || roomBelow >= roomAbove) {
    placement.frame = {x, frontmostHeight - (belowTop + height), width, height};
    placement.room = roomBelow;
  } else {
    placement.frame = {x, frontmostHeight - aboveBottom, width, height};
    placement.growsUpward = true;
    placement.room = roomAbove;
  }
  return placement;
}

// The narrowing comes first and can itself reach a half: 0.49999999 becomes 0.5f and gives 1.
double roundedHalfAwayFromZero(double x) { return std::round(static_cast<float>(x)); }

AppSSPanelSwitch switchToPanel(unsigned index, const AppSSFrame& popup, const AppSSPanelHeights& heights,
                               double tableHeight, double containerWidth, bool growsUpward) {
  const double h = popup.height;
  const double minimum = heights.original[0];
  const double maximum = heights.maximum;
  double desired = 0;
  switch (index) {
    case 0: desired = heights.original[0]; break;
    case 1: desired = heights.original[1] + tableHeight; break;
    case 2: desired = std::max(h, heights.original[2] + tableHeight); break;
    default: break;
  }
  // The minimum is applied last, so it wins should the maximum be smaller.
  desired = std::max(std::min(desired, maximum), minimum);
  AppSSPanelSwitch result;
  result.delta = roundedHalfAwayFromZero(desired - h);
  // With y growing upwards, the top stays put only if y drops by the growth: from y 300, height
  // 120 to 260 gives delta 140 and y 160.
  result.frame = {popup.x, growsUpward ? popup.y : popup.y - result.delta, popup.width, h + result.delta};
  result.speed = maximum > minimum ? std::fabs(result.delta / (maximum - minimum)) : 1;
  result.target = containerWidth / -3 * index;
  return result;
}

}  // namespace prefpane
