#include "Mac/Common/DeviceInfo/QBBatteryLevelMapping.h"

#include <array>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace QBBatteryLevelMapping {

namespace {

// The lowest percentage of each level above 0, by number of levels.
struct Bands {
  std::uint32_t levels;
  std::array<std::int64_t, 3> from;  // 0: no further level
};
constexpr Bands kBands[] = {
    {2, {11, 0, 0}},
    {3, {11, 31, 0}},
    {4, {11, 31, 81}},
};
constexpr std::uint32_t kFourLevels = 4;

std::uint32_t bandedLevel(const Bands& bands, std::int64_t percent) {
  std::uint32_t level = 0;
  for (std::int64_t from : bands.from)
    if (from != 0 && percent >= from) ++level;
  return level;
}

const Bands* bandsFor(std::uint32_t levels) {
  for (const Bands& bands : kBands)
    if (bands.levels == levels) return &bands;
  return nullptr;
}

}  // namespace

std::uint32_t mappingPercentToLevel(Feature feature, std::uint32_t levels, std::int64_t percent) {
  if (percent <= 0 || percent > 100) return kInvalidLevel;
  if (levels == 0 && feature == Feature::k1000) {
    corv::trace("Application", 1,
                "[QBVxr200FeatureFactory mappingPercentToLevel] max = 0, assuming 4 levels, would cause divide by "
                "zero otherwise.");
    levels = kFourLevels;
  }
  if (levels == 15 && feature == Feature::k1004) levels = kFourLevels;
  if (const Bands* bands = bandsFor(levels)) return bandedLevel(*bands, percent);
  // Without levels, or with more levels than percent, there is no band width.
  if (levels == 0 || levels > 100) return kInvalidLevel;
  return static_cast<std::uint32_t>((percent - 1) / (100 / levels) + 1);
}

}  // namespace QBBatteryLevelMapping
