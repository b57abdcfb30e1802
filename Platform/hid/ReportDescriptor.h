#pragma once
// The HID report descriptor of a device, read for what the library needs: the usage
// pairs of the top-level collections, the report ids, and the largest input, output
// and feature reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/hid/DeviceInfo.h"

namespace hid {

// Vendor-defined usage pages of the maker's collections.
inline constexpr uint32_t kUsagePageVendorReports = 0xFF00;  // usage 1, 2, 4: short, long, very long
inline constexpr uint32_t kUsagePageVendorMask = 0xFF43;     // usage: bit mask of the report kinds

struct ReportDescriptorSummary {
  std::vector<UsagePair> topLevelUsages;  // in descriptor order
  std::vector<uint8_t> reportIds;         // distinct, ascending; empty when unnumbered
  // Largest report of each kind in bytes; the report id byte is counted when numbered.
  uint32_t maxInputReportSize = 0;
  uint32_t maxOutputReportSize = 0;
  uint32_t maxFeatureReportSize = 0;

  bool numbered() const { return !reportIds.empty(); }
};

// Largest report the parser accepts, in bytes (the kernel's HID buffer size).
inline constexpr uint32_t kMaxReportBytes = 16384;

// Parses a descriptor; returns nullopt for a malformed one (truncated item,
// unbalanced collections, report id 0, nesting too deep, a report over
// kMaxReportBytes) and, when given, sets *error.
std::optional<ReportDescriptorSummary> parseReportDescriptor(std::span<const uint8_t> bytes,
                                                             std::string* error = nullptr);

// Appends the items of one vendor collection (usage page 0xFF00, `usage`) holding one
// numbered report of `payload` bytes, in and out: the layout of the maker's receivers, for
// the devices the suite serves itself (the simulator's kernel devices, test descriptors).
void appendVendorCollection(std::vector<uint8_t>& descriptor, uint8_t usage, uint8_t reportId, uint8_t payload);

}  // namespace hid
