#pragma once
// A dial action's entry in a keyboard's settings for the dial tests: its current task and
// three of the window's tasks offered (the middle button, Forward, Calculator).

#include <cstdint>

#include "Platform/plist/Value.h"

namespace prefpane::testing {

// The offered tasks: the middle button (the default), Forward, Calculator.
inline constexpr std::int64_t kDialOfferedTasks[] = {0x3a, 0x3d, 0x0a};

inline plist::Value dialEventWithTask(std::int64_t task) {
  return plist::Value::dict({{"currentAssignment", task},
                             {"assignments", plist::Value::dict({
                                                 {"0x3a", plist::Value::dict({{"default", true}})},
                                                 {"0x3d", plist::Value::dict({{"recommendedPriority", 1}})},
                                                 {"0x0a", plist::Value::dict({{"recommendedPriority", 2}})}})}});
}

}  // namespace prefpane::testing
