/*
 * Picks tile, button and picture measures from small tables keyed by the number of devices, and
 * derives the grid's height from the rows needed.
 */
#include "Mac/PreferencePane/Selector/DeviceSelectorLayout.h"

#include <algorithm>
#include <cmath>

namespace prefpane {

namespace {

// Rows of the tables below: from this many devices on (up to the next row).
struct TileRule {
  size_t from;
  double (*width)(size_t n, double W);
  double (*height)(double H);
};
// With W = 900 and H = 583, two devices get tiles 900 / 2 - 1 = 449 wide, and three get 300 - 2 =
// 298. Four get 298 x 291, and seven get 298 x (583 - 89) / 2 = 247.
constexpr TileRule kTileRules[] = {
    {1, [](size_t, double W) { return W; }, [](double H) { return H; }},
    {2, [](size_t n, double W) { return W / double(n) - double(n - 1); }, [](double H) { return H; }},
    {4, [](size_t, double W) { return W / 3 - 2; }, [](double H) { return H * 0.5 - 0.5; }},
    {7, [](size_t, double W) { return W / 3 - 2; }, [](double H) { return (H - 89) * 0.5; }},
};

struct ButtonRule {
  size_t from;
  DeviceSelectorLayout::Button button;
};
constexpr ButtonRule kButtonRules[] = {
    {0, {{200, 36}, 14}},
    {3, {{164, 26}, 12}},
    {4, {{148, 24}, 11}},
};

struct RatioRule {
  size_t from;
  double ratio;
};
constexpr RatioRule kRatioRules[] = {{0, 0.85}, {3, 0.75}, {4, 0.47}};

// The last row whose `from` does not exceed n wins, so rows must stay in ascending order. Five
// devices take the tile row that starts at 4.
template <class Rule, size_t N>
const Rule& ruleFor(const Rule (&rules)[N], size_t n) {
  const Rule* found = &rules[0];
  for (const Rule& rule : rules)
    if (n >= rule.from) found = &rule;
  return *found;
}

}  // namespace

QSizeF DeviceSelectorLayout::tileSize(size_t n, double width, double height) {
  // The tile table starts at one device; zero would otherwise fall back to that row.
  if (n == 0) return {};
  const TileRule& rule = ruleFor(kTileRules, n);
  return {rule.width(n, width), rule.height(height)};
}

double DeviceSelectorLayout::imageRatio(size_t n) { return ruleFor(kRatioRules, n).ratio; }

DeviceSelectorLayout::Button DeviceSelectorLayout::buttonFor(size_t n) { return ruleFor(kButtonRules, n).button; }

double DeviceSelectorLayout::gridHeight(size_t n, double tileHeight) {
  // Seven tiles 247 high need three rows, giving 741; one row of that height is raised to the
  // minimum of 583.
  return std::max(kMinimumGridHeight, tileHeight * std::ceil(double(n) / kColumns));
}

}  // namespace prefpane
