#pragma once
// The Vextor report kinds a HID device takes, how its usage pairs name them, and how
// one Vextor message becomes an output report.
//
//   report id 0x10 short (7 bytes), 0x11 long (20), 0x12 very long (64)
//
// The shortest supported kind that holds the message wins; its id replaces the
// message's first byte and zero bytes fill the report to its full length. A Pellar++
// device sends very long reports without the report id: the message's first byte
// is dropped instead.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "Platform/hid/DeviceInfo.h"

namespace vurov {

struct ReportKinds {
  bool shortSupported = false;
  bool longSupported = false;
  bool veryLongSupported = false;
  bool any() const { return shortSupported || longSupported || veryLongSupported; }
};

struct ReportCapabilities {
  ReportKinds kinds;
  bool pellpp = false;  // the device speaks Pellar++
};

// A Pellar++ collection: usage page and usage of the device's Pellar device record.
struct PellarCollection {
  uint32_t usagePage = 0;
  uint32_t usage = 0;
};

// What the usage pairs say. Page 0xFF00: usage 1, 2, 4 mark short, long, very long;
// page 0xFF43: the usage is the mask of the kinds (bits 0, 1, 2); a pair equal to the
// device's Pellar collection: very long reports and Pellar++. The 0xFF43 mask and a
// Pellar match take precedence: the 0xFF00 marks count only when neither set a kind.
ReportCapabilities capabilitiesFromUsagePairs(const std::vector<hid::UsagePair>& pairs,
                                              std::optional<PellarCollection> pellar);

inline bool isVextorReportId(uint8_t id) { return id == 0x10 || id == 0x11 || id == 0x12; }

// The output report for a message; nullopt when the message is empty or no
// supported kind holds it.
std::optional<std::vector<uint8_t>> buildOutputReport(std::span<const uint8_t> message, ReportKinds kinds,
                                                      FeatureProtocol protocol);

}  // namespace vurov
