#pragma once
// The rows the mice with a Pivex button share: Pivex, app-switch, middle, back and forward
// buttons with offered tasks (Pivex offered, precision mode not), their gesture-button
// settings, and the stored offers of task 222 taken out of them.

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments {

inline std::vector<ControlRow> pivexMouseControls() {
  return {
      {.controlId = 196, .defaultTask = 157, .recommended = {156, 58}, .excluded = {196}},
      {.controlId = 195, .defaultTask = 156, .recommended = {110, 157}, .excluded = {196}},
      {.controlId = 82, .defaultTask = 58, .recommended = {156, 157}, .excluded = {196}},
      {.controlId = 83, .defaultTask = 153, .recommended = {602, 63}, .excluded = {196}},
      {.controlId = 86, .defaultTask = 61, .recommended = {603, 64}, .excluded = {196}},
  };
}

inline std::vector<GestureSettingsRow> pivexMouseGestureSettings(const std::vector<std::int32_t>& customExcluded) {
  return {
      {.gestureSettingsId = 10196, .controlId = 196, .name = "PivexButton", .customExcluded = customExcluded},
      {.gestureSettingsId = 10195, .controlId = 195, .name = "QBAppSwitchButtonControlId",
       .customExcluded = customExcluded},
      {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton", .customExcluded = customExcluded},
      {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId",
       .customExcluded = customExcluded},
      {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId",
       .customExcluded = customExcluded},
  };
}

// The control offers first, then the custom gesture sets, in row order.
inline std::vector<RemovedOffer> pivexMouseRemovedOffers() {
  std::vector<RemovedOffer> removed;
  for (const auto& control : pivexMouseControls()) removed.push_back({control.controlId, false, 222});
  for (const auto& gesture : pivexMouseGestureSettings(customGestureExclusions()))
    removed.push_back({gesture.gestureSettingsId, true, 222});
  return removed;
}

}  // namespace assignments
