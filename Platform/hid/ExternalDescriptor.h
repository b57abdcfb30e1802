#pragma once
// The JSON descriptor ("<name>.json") of a device served by another process through
// the folder named by CORV_SIM_HID_DIR. Simulator/README.md documents the format.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/hid/DeviceInfo.h"

namespace hid {

// Largest descriptor file read.
inline constexpr size_t kMaxExternalDescriptorBytes = 64 * 1024;

// Parses a descriptor; `name` gives the default path "sim:<name>". nullopt, with
// *error, for malformed JSON, a missing or out-of-range field, or an unknown
// transport.
std::optional<DeviceInfo> parseExternalDescriptor(std::string_view json, std::string_view name,
                                                  std::string* error = nullptr);

}  // namespace hid
