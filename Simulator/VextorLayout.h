#pragma once
// Byte layout of Vextor 2.0 reports, written once for the simulator and its tests.
//
//   byte 0  report id: 0x10 short (7 bytes), 0x11 long (20), 0x12 very long (64)
//   byte 1  device index (0xFF for a device on its own link)
//   byte 2  feature index (0x00 is the root feature)
//   byte 3  function id in the high four bits, software id in the low four
//   byte 4… parameters (request) or results (response)
//
// An error response keeps bytes 0 and 1, puts 0xFF into byte 2, the request's
// feature index into byte 3, the request's byte 3 into byte 4 and the error code
// into byte 5.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

namespace vextor {

inline constexpr size_t kReportId = 0;
inline constexpr size_t kDeviceIndex = 1;
inline constexpr size_t kFeatureIndex = 2;
inline constexpr size_t kFunctionSwid = 3;
inline constexpr size_t kParams = 4;
inline constexpr size_t kHeaderSize = 4;

inline constexpr uint8_t kShortReportId = 0x10;
inline constexpr uint8_t kLongReportId = 0x11;
inline constexpr uint8_t kVeryLongReportId = 0x12;
inline constexpr size_t kShortReportSize = 7;
inline constexpr size_t kLongReportSize = 20;
inline constexpr size_t kVeryLongReportSize = 64;

inline constexpr uint8_t kErrorMarker = 0xFF;
inline constexpr size_t kErrorFeatureIndex = 3;
inline constexpr size_t kErrorFunctionSwid = 4;
inline constexpr size_t kErrorCode = 5;

inline constexpr uint8_t kDeviceIndexOwnLink = 0xFF;

// Error codes of a Vextor 2.0 error response.
enum class Error : uint8_t {
  NoError = 0,
  Unknown = 1,
  InvalidArgument = 2,
  OutOfRange = 3,
  HwError = 4,
  NotAllowed = 5,
  InvalidFeatureIndex = 6,
  InvalidFunctionId = 7,
  Busy = 8,
  Unsupported = 9,
};

inline uint8_t functionOf(uint8_t functionSwid) { return functionSwid >> 4; }
inline uint8_t swidOf(uint8_t functionSwid) { return functionSwid & 0x0F; }

// The size of a report with this id, 0 for an id that is no Vextor report.
inline size_t reportSize(uint8_t reportId) {
  switch (reportId) {
    case kShortReportId: return kShortReportSize;
    case kLongReportId: return kLongReportSize;
    case kVeryLongReportId: return kVeryLongReportSize;
    default: return 0;
  }
}

}  // namespace vextor
}  // namespace sim
