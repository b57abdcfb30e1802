#pragma once
// Building a DeviceInfo from what sysfs shows of a hidraw node: the syspath of its
// "hid" parent (the stable path), the parent's uevent text and report descriptor.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/hid/DeviceInfo.h"

namespace hid {

// ".../0003:1234:5678.0001/hidraw/hidraw3" -> ".../0003:1234:5678.0001";
// nullopt when the path does not end in hidraw/hidrawN.
std::optional<std::string> hidParentOfHidrawSyspath(std::string_view hidrawSyspath);

// nullopt (with *error) when the uevent or the descriptor is malformed.
std::optional<DeviceInfo> deviceInfoFromSysfs(std::string_view hidParentSyspath, std::string_view devnode,
                                              std::string_view ueventText,
                                              std::span<const uint8_t> reportDescriptor,
                                              std::string* error = nullptr);

}  // namespace hid
