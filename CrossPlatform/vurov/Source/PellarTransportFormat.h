#pragma once
// How the Pellar transport rewrites reports. Above it a report is r, d, x1…xn (report id,
// device index, n bytes); on the device's side it is
//
//   r, header bytes (k of them), [n, when the length byte is configured], x1…xn
//
// Read reports get report id 0x12 and device index 0xFF. The header bytes of a read
// report are skipped unchecked.

#include <optional>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::pellar {

inline constexpr Byte kConvertedReportId = 0x12;
inline constexpr Byte kConvertedDeviceIndex = 0xFF;

// The report as written to the device; nullopt for a report shorter than two bytes.
std::optional<std::vector<Byte>> to_transport(std::span<const Byte> report, std::span<const Byte> headerBytes,
                                              bool lengthByte);
// The report as published upward; nullopt when it is too short to convert (it is then
// published unchanged).
std::optional<std::vector<Byte>> from_transport(std::span<const Byte> report, size_t headerSize, bool lengthByte);

}  // namespace vurov::pellar
