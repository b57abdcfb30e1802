#pragma once
// Which HID devices the library takes: the maker's vendor id and one of the usage
// pairs (a pair whose usage is 0 matches any usage of its page).

#include <cstdint>
#include <vector>

#include "Platform/hid/DeviceInfo.h"

namespace hid {

struct DeviceMatching {
  uint16_t vendorId = 0;
  std::vector<UsagePair> usagePairs;
};

inline bool matches(const DeviceInfo& device, const DeviceMatching& matching) {
  if (device.vendorId != matching.vendorId) return false;
  for (const auto& have : device.usagePairs)
    for (const auto& want : matching.usagePairs)
      if (have.usagePage == want.usagePage && (want.usage == 0 || have.usage == want.usage)) return true;
  return false;
}

}  // namespace hid
