// The popup's place and its resize between panels, and the rows' heights.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupGeometry.h"

namespace prefpane {
namespace {

TEST(PopupGeometry, TopRightCornerSits35FromTheRightAnd12BelowTheTop) {
  EXPECT_EQ(popupFrameInFrontmostView(900, 260, 800, 600), (AppSSFrame{800 - 335, 600 - 272, 300, 260}));
}

struct SwitchCase {
  const char* what;
  unsigned index;
  double height;       // the popup's height now
  double tableHeight;  // the panel's list
  double minimum, maximum;
  double delta, speed;
};

TEST(PopupGeometry, DesiredHeightIsClampedAndRoundedHalfAwayFromZero) {
  const SwitchCase cases[] = {
      {"panel 0 goes back to the nib height", 0, 300, 0, 260, 471, -40, 40.0 / 211},
      {"panel 1 fits its table", 1, 260, 250, 260, 471, 80, 80.0 / 211},
      {"panel 1 never above the maximum", 1, 260, 1000, 260, 471, 211, 1},
      {"a shrink of 7.5 rounds to 8", 0, 267.5, 0, 260, 471, -8, 8.0 / 211},
      {"a growth of 7.5 rounds to 8", 1, 260, 177.5, 260, 471, 8, 8.0 / 211},
      {"a maximum below the minimum: the minimum wins, speed 1", 1, 260, 500, 260, 100, 0, 1},
      {"panel 2 never makes the popup smaller", 2, 400, 10, 260, 471, 0, 0},
      {"another index asks for 0, clamped to the minimum", 7, 300, 0, 260, 471, -40, 40.0 / 211},
  };
  for (const SwitchCase& c : cases) {
    AppSSPanelHeights heights;
    heights.original[0] = c.minimum;
    heights.original[1] = 90;
    heights.original[2] = 70;
    heights.maximum = c.maximum;
    const AppSSFrame popup{465, 328, 300, c.height};
    const AppSSPanelSwitch step = switchToPanel(c.index, popup, heights, c.tableHeight, 900);
    EXPECT_EQ(step.delta, c.delta) << c.what;
    EXPECT_DOUBLE_EQ(step.speed, c.speed) << c.what;
    EXPECT_EQ(step.frame.height, c.height + c.delta) << c.what;
    EXPECT_EQ(step.frame.y, popup.y - c.delta) << c.what;  // the top edge stays
    EXPECT_EQ(step.frame.x, popup.x) << c.what;
  }
}

TEST(PopupGeometry, EachPanelSlidesTheContainerByAThirdOfItsWidth) {
  AppSSPanelHeights heights;
  heights.original[0] = 260;
  heights.maximum = 471;
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(switchToPanel(i, {0, 0, 300, 260}, heights, 0, 900).target, -300.0 * i);
}

TEST(RowHeights, MarkersHaveTheirHeightsAndEverythingElse48) {
  const std::pair<AppSSListEntry, double> cases[] = {
      {std::int64_t(101), 10}, {std::int64_t(102), 48}, {std::int64_t(103), 48}, {std::int64_t(104), 48},
      {std::int64_t(105), 48}, {std::int64_t(106), 48}, {std::int64_t(107), 15}, {std::int64_t(108), 15},
      {std::int64_t(109), 48}, {std::int64_t(110), 10}, {std::int64_t(0), 1},    {std::int64_t(111), 1},
      {std::int64_t(50), 48},  {plist::Dictionary{{"name", "A"}}, 48},           {AppSSApplication{"/x", "", "", "X"}, 48},
  };
  for (const auto& [entry, height] : cases) EXPECT_EQ(heightOfEntry(entry), height);
  EXPECT_EQ(heightOfTableViewForData({std::int64_t(101), std::int64_t(102), plist::Dictionary{}, std::int64_t(103),
                                      std::int64_t(110)}),
            10 + 48 + 48 + 48 + 10);
}

}  // namespace
}  // namespace prefpane
