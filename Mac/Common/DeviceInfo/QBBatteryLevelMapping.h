#pragma once
// The battery level a percentage stands for, one table for every battery kind: the legacy
// path's feature tasks, the device information records and the agent's device list all
// map a reading of the battery level status (0x1000) or unified battery (0x1004) feature
// with it.

#include <cstdint>

namespace QBBatteryLevelMapping {

enum class Feature { k1000, k1004 };

// The level of a percentage of 0 or outside 1..100.
inline constexpr std::uint32_t kInvalidLevel = 0xFFFFFFFE;

// The level for a percentage on a battery of `levels` levels: 2, 3 and 4 levels (and 0
// levels on 0x1000, 15 levels on 0x1004, both taken as 4) have bands of their own, any
// other count equal bands; a count with no band width (more than 100 levels, or 0 on
// 0x1004) gives kInvalidLevel.
std::uint32_t mappingPercentToLevel(Feature feature, std::uint32_t levels, std::int64_t percent);

}  // namespace QBBatteryLevelMapping
