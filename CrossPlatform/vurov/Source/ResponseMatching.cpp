#include "CrossPlatform/vurov/Source/ResponseMatching.h"

namespace vurov::vextor {
namespace {

bool matches_vxr20_error(std::span<const Byte> r, std::span<const Byte> c) {
  return c.size() >= 4 && r[1] == c[1] && r[3] == c[2] && r[4] == c[3];
}

bool matches_vxr10_error(std::span<const Byte> r, std::span<const Byte> c) {
  if (c.size() < 4 || r[3] != c[2] || r[4] != c[3]) return false;
  return r[1] == c[1] || (r[1] == kDeviceIndexReceiverError && c[1] == kDeviceIndexOwnLink);
}

}  // namespace

bool response_matches_request(std::span<const Byte> report, std::span<const Byte> command,
                              std::span<const unsigned> echoed_positions) {
  if (report.size() >= 5) {
    if (report[kErrorMarkerAt] == kVxr20ErrorMarker && matches_vxr20_error(report, command)) return true;
    if (report[kErrorMarkerAt] == kVxr10ErrorMarker && matches_vxr10_error(report, command)) return true;
  }
  if (report.empty() || command.empty()) return false;
  for (size_t at = kDeviceIndex; at <= kFunctionSwid; ++at) {
    if (byte_at(report, at) != byte_at(command, at)) return false;
  }
  for (unsigned position : echoed_positions) {
    const size_t at = kParams + static_cast<size_t>(position);
    if (byte_at(report, at) != byte_at(command, at)) return false;
  }
  return true;
}

}  // namespace vurov::vextor
