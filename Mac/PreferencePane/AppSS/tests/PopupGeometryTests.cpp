// The popup's place and its resize between panels, and the rows' heights.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupGeometry.h"

namespace prefpane {
namespace {

TEST(PopupGeometry, TopRightCornerSits35FromTheRightAnd12BelowTheTop) {
  EXPECT_EQ(popupFrameInFrontmostView(900, 260, 800, 600), (AppSSFrame{800 - 335, 600 - 272, 300, 260}));
}

// At its button in a view of 900 x 612 whose tab row ends at 85 (the popup 302 x 260): below a
// button with room below it, above one near the view's bottom, kept inside the view.
TEST(PopupGeometry, ThePopupOpensBesideItsButtonWhereItHasTheMoreRoom) {
  struct Case {
    const char* what;
    AppSSButtonPlace button;
    AppSSFrame frame;
    bool growsUpward;
    double room;
  };
  const Case cases[] = {
      {"a button at the top: below it", {20, 4, 200, 32}, {20, 612 - (40 + 260), 302, 260}, false, 612 - 4 - 40},
      {"a button near the bottom: above it", {20, 440, 280, 30}, {20, 612 - 436, 302, 260}, true, 436 - 97},
      {"a button at the right edge: the popup inside the view", {800, 4, 90, 32}, {598, 612 - 300, 302, 260}, false, 568},
  };
  for (const Case& c : cases) {
    const AppSSPlacement placement = popupPlacementAtButton(302, 260, c.button, 900, 612, 97);
    EXPECT_EQ(placement.frame, c.frame) << c.what;
    EXPECT_EQ(placement.growsUpward, c.growsUpward) << c.what;
    EXPECT_EQ(placement.room, c.room) << c.what;
  }
}

TEST(PopupGeometry, APopupOpenedAboveItsButtonGrowsUpwards) {
  AppSSPanelHeights heights;
  heights.original[0] = 260;
  heights.original[1] = 90;
  heights.original[2] = 70;
  heights.maximum = 339;
  const AppSSFrame popup{20, 176, 302, 260};
  const AppSSPanelSwitch step = switchToPanel(1, popup, heights, 250, 900, true);
  EXPECT_EQ(step.delta, 79);
  EXPECT_EQ(step.frame, (AppSSFrame{20, 176, 302, 339}));  // the bottom edge stays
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

// A list cut to a room ends at a row's edge: the top spacer and as many rows as fit whole.
TEST(RowHeights, AListCutToARoomKeepsOnlyWholeRows) {
  const AppSSList list{std::int64_t(101), plist::Dictionary{{"name", "A"}}, plist::Dictionary{{"name", "B"}},
                       plist::Dictionary{{"name", "C"}}, std::int64_t(110)};
  const std::pair<double, double> cases[] = {
      {1000, 10 + 3 * 48 + 10},  // all of it fits
      {10 + 3 * 48 + 10, 10 + 3 * 48 + 10},
      {10 + 3 * 48 + 9, 10 + 3 * 48},  // the bottom spacer does not
      {10 + 48 + 47, 10 + 48},         // the second row half in: the first only
      {9, 0},
  };
  for (const auto& [room, height] : cases) {
    SCOPED_TRACE(room);
    EXPECT_EQ(heightOfWholeRowsWithin(list, room), height);
  }
}

}  // namespace
}  // namespace prefpane
