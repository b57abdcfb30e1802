#pragma once
// The product id (and unit id) under which the agent keeps its global settings: the
// window's notices, pages and shell read and write them there.
//
// May call: nothing.

#include <cstdint>

namespace prefpane {

inline constexpr std::uint32_t kDaemonGlobalSettingsKey = 0xFFFF;

}  // namespace prefpane
