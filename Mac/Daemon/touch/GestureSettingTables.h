#pragma once
// The tables that turn the settings window's 0..100 sliders into a touch surface's
// configuration: the double-click interval and the scrolling speeds.
#include <cstdint>

namespace touch {

struct ScrollSpeedRow {
  double trackpadSpeed;
  double mouseSpeed;
  double mouseThresholdFilter;
};

// round(setting × 10 / 100), halves away from zero.
int64_t doubleClickTick(int64_t setting);
// The interval in seconds of a tick; 0.5 for a tick outside the table.
double doubleClickInterval(int64_t tick);
// round(setting × 7 / 100).
int64_t scrollingSpeedTick(int64_t setting);
// The row of a tick; a negative tick or one above 7 takes the "other" row.
const ScrollSpeedRow& scrollingSpeedRow(int64_t tick);

// Traces "Scrolling speed is ..." and answers the setting's row.
const ScrollSpeedRow& scrollingSpeedForSetting(const char* tag, int64_t setting, bool mouse);

}  // namespace touch
