#pragma once
// Where a gesture control's data lie in a device's settings: the gesture settings control
// id of a physical control ("ControlIDToGestureSettingsControlID"), its entry K under
// "controlIDPreferences" (the selected set, the offered sets), and the custom set's entry
// ("assignments" -> "0x1f4") with its directions' tasks and data. Reading through a
// missing level gives nothing; writing through one does nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane::gestures {

inline constexpr std::int64_t kCustomGestureSet = 500;
inline constexpr const char* kCustomGestureKey = "0x1f4";
inline constexpr std::int32_t kFnGestureControl = 20303;
inline constexpr std::array<const char*, 5> kDirections{"up", "down", "left", "right", "button"};

std::optional<std::int32_t> gestureSettingsControlId(const plist::Dictionary& preferences, std::int32_t controlId);
const plist::Dictionary* gestureEntry(const plist::Dictionary& preferences, std::int32_t settingsControlId);
plist::Dictionary* gestureEntry(plist::Dictionary& preferences, std::int32_t settingsControlId);
const plist::Dictionary* customSet(const plist::Dictionary& preferences, std::int32_t settingsControlId);
plist::Dictionary* customSet(plist::Dictionary& preferences, std::int32_t settingsControlId);
// A direction's entry in the custom set's "currentAssignments".
const plist::Dictionary* direction(const plist::Dictionary& preferences, std::int32_t settingsControlId,
                                   const std::string& key);
plist::Dictionary* direction(plist::Dictionary& preferences, std::int32_t settingsControlId, const std::string& key);
// A direction's task (0 when absent).
std::int64_t directionTask(const plist::Dictionary& preferences, std::int32_t settingsControlId, const std::string& key);
// A direction's data for a task, when there is any.
const plist::Value* directionData(const plist::Dictionary& preferences, std::int32_t settingsControlId,
                                  const std::string& key, std::int64_t taskId);

}  // namespace prefpane::gestures
