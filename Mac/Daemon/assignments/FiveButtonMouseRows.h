#pragma once
// The rows two mouse models share: two horizontal-scroll, middle, back and forward
// buttons with offered tasks, each with plain gesture-button settings, and the stored
// offers of task 222 taken out of them; and those rows with a virtual gesture button
// carrying Fn gesture-button settings and an Fn group.

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments {

inline std::vector<ControlRow> fiveButtonMouseControls() {
  return {
      {.controlId = 91, .defaultTask = 63, .recommended = {153, 602}, .excluded = {157, 196}},
      {.controlId = 93, .defaultTask = 64, .recommended = {61, 603}, .excluded = {157, 196}},
      {.controlId = 82, .defaultTask = 58, .recommended = {150, 110}, .excluded = {157, 196}},
      {.controlId = 83, .defaultTask = 153, .recommended = {602, 63}, .excluded = {157, 196}},
      {.controlId = 86, .defaultTask = 61, .recommended = {603, 64}, .excluded = {157, 196}},
  };
}

inline std::vector<GestureSettingsRow> fiveButtonMouseGestureSettings() {
  return {
      {.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton"},
      {.gestureSettingsId = 20100, .controlId = 83, .name = "QBBackAsButton4ControlId"},
      {.gestureSettingsId = 20200, .controlId = 86, .name = "QBForwardAsButton5ControlId"},
      {.gestureSettingsId = 20300, .controlId = 91, .name = "QBLeftScrollAsAcPanControlId"},
      {.gestureSettingsId = 20301, .controlId = 93, .name = "QBRightScrollAsAcPanControlId"},
  };
}

// The control offers first, then the custom gesture sets, in row order.
inline std::vector<RemovedOffer> fiveButtonMouseRemovedOffers() {
  std::vector<RemovedOffer> removed;
  for (const auto& control : fiveButtonMouseControls()) removed.push_back({control.controlId, false, 222});
  for (const auto& gesture : fiveButtonMouseGestureSettings())
    removed.push_back({gesture.gestureSettingsId, true, 222});
  return removed;
}

// The five-button mouse's rows alone: its controls and their gesture-button settings,
// with task 222 reset and taken out of their offers.
inline DeviceDefaultsTable fiveButtonMouseDefaults() {
  return {
      .gestureSettingsOfControl = {{0x52, 10082}, {0x53, 20100}, {0x56, 20200}, {0x5b, 20300}, {0x5d, 20301}},
      .controls = fiveButtonMouseControls(),
      .gestureSettings = fiveButtonMouseGestureSettings(),
      .corrections = {.resetTask = 222, .removed = fiveButtonMouseRemovedOffers()},
  };
}

// The five-button mouse's rows and a virtual gesture button with Fn gesture-button
// settings.
inline DeviceDefaultsTable fiveButtonMouseWithFnGestureDefaults() {
  DeviceDefaultsTable table = fiveButtonMouseDefaults();
  table.gestureSettingsOfControl.push_back({0xd7, 20303});
  table.fnGroup = {{0x5b, 6}, {0x5d, 5}, {0x52, 4}, {0x53, 2}, {0x56, 1}, {20303, 400}};
  table.further = {{"currentSettingsGroup", ""}};
  table.controls.push_back({.controlId = 215, .form = ControlForm::Fixed, .defaultTask = 156});
  table.gestureSettings.push_back(
      {.gestureSettingsId = 20303, .controlId = 215, .name = "QBFnGestureControlId", .variant = GestureVariant::Fn});
  table.corrections.removed.push_back({20303, true, 222});
  return table;
}

}  // namespace assignments
