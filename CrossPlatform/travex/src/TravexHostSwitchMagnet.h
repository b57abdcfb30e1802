#pragma once
// A keyboard's host-switch magnet: the channel it came from and the channel it is drawn to
// (signed host indexes; both -1 while it is off), and its text form in log lines.

#include <cstdint>
#include <string>

namespace corvane::travex {

struct TravexHostSwitchMagnet {
  std::int32_t originChannel = -1;
  std::int32_t desiredChannel = -1;

  bool IsOff() const { return desiredChannel == -1; }
  bool operator==(const TravexHostSwitchMagnet&) const = default;
};

inline std::string ToString(const TravexHostSwitchMagnet& magnet) {
  return "{originChannel = " + std::to_string(magnet.originChannel) +
         ", desiredChannel = " + std::to_string(magnet.desiredChannel) + "}";
}

}  // namespace corvane::travex
