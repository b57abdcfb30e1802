#include "Mac/PreferencePane/AppSS/AppSSPopupGeometry.h"

#include <algorithm>
#include <cmath>

namespace prefpane {

AppSSFrame popupFrameInFrontmostView(double contentWidth, double contentHeight, double frontmostWidth,
                                     double frontmostHeight) {
  const double panelWidth = contentWidth / 3;
  return {frontmostWidth - (35 + panelWidth), frontmostHeight - (12 + contentHeight), panelWidth, contentHeight};
}

double roundedHalfAwayFromZero(double x) { return std::round(static_cast<float>(x)); }

AppSSPanelSwitch switchToPanel(unsigned index, const AppSSFrame& popup, const AppSSPanelHeights& heights,
                               double tableHeight, double containerWidth) {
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
  desired = std::max(std::min(desired, maximum), minimum);
  AppSSPanelSwitch result;
  result.delta = roundedHalfAwayFromZero(desired - h);
  result.frame = {popup.x, popup.y - result.delta, popup.width, h + result.delta};
  result.speed = maximum > minimum ? std::fabs(result.delta / (maximum - minimum)) : 1;
  result.target = containerWidth / -3 * index;
  return result;
}

}  // namespace prefpane
