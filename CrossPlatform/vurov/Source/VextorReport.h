#pragma once
// Byte layout of the Vextor reports that a device object builds, matches, caches and
// classifies. Written once here; the request engine, the features and the tests use it.
//
//   byte 0  report id: 0x10 short (7 bytes), 0x11 long (20), 0x12 very long
//   byte 1  device index (0xFF for every request the library builds)
//   byte 2  feature index (Vextor 1.0: sub id)
//   byte 3  function id in the high four bits, software id in the low four
//           (Vextor 1.0: register address)
//   byte 4… parameters of a request, results of a response
//
// Error responses: byte 2 is 0xFF (Vextor 2.0 and Pellar++) or 0x8F (Vextor 1.0); byte 3
// holds the failed request's byte 2, byte 4 its byte 3, byte 5 the error code.
//
// Requests are held without trailing zeros; every incoming report is read as if it were
// zero-extended to 20 bytes, so a byte beyond the end of either side reads as 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

using Bytes = std::vector<Byte>;

namespace vextor {

inline constexpr size_t kReportId = 0;
inline constexpr size_t kDeviceIndex = 1;
inline constexpr size_t kFeatureIndex = 2;  // Vextor 1.0: sub id
inline constexpr size_t kFunctionSwid = 3;  // Vextor 1.0: register address
inline constexpr size_t kParams = 4;
inline constexpr size_t kHeaderSize = 4;

inline constexpr size_t kErrorMarkerAt = 2;
inline constexpr size_t kErrorFeatureIndex = 3;  // Vextor 1.0: sub id of the failed command
inline constexpr size_t kErrorFunctionSwid = 4;  // Vextor 1.0: register address
inline constexpr size_t kErrorCode = 5;

inline constexpr Byte kShortReportId = 0x10;
inline constexpr Byte kLongReportId = 0x11;
inline constexpr Byte kVeryLongReportId = 0x12;
inline constexpr size_t kShortReportSize = 7;
inline constexpr size_t kLongReportSize = 20;
// Incoming reports are read as if zero-extended to this size.
inline constexpr size_t kIncomingReportSize = 20;

inline constexpr Byte kVxr20ErrorMarker = 0xFF;
inline constexpr Byte kVxr10ErrorMarker = 0x8F;
inline constexpr Byte kDeviceIndexOwnLink = 0xFF;
inline constexpr Byte kDeviceIndexReceiverError = 0x00;
// Vextor 1.0 register commands use sub ids from here on; they are never cached.
inline constexpr Byte kFirstRegisterSubId = 0x80;
// Software id that stands for "any" in the keys and values of the response cache.
inline constexpr Byte kCacheSwid = 0x0A;
// Software id 0 marks a notification; requests use 1-15.
inline constexpr Byte kNotificationSwid = 0x00;

// Root feature: index 0, function 1 answers pings and the protocol version.
inline constexpr Byte kRootIndex = 0x00;
inline constexpr unsigned kRootPingFunction = 1;
// Ping values are drawn from this range.
inline constexpr unsigned kPingValueLow = 0x10;
inline constexpr unsigned kPingValueHigh = 0xFF;

// Vextor 1.0 sub ids that mark a receiver notification.
inline constexpr Byte kVxr10NotificationSubIds[] = {0x40, 0x41, 0x49, 0x4B};

// The byte at `at`, 0 beyond the end.
inline Byte byte_at(std::span<const Byte> report, size_t at) {
  return at < report.size() ? report[at] : Byte{0};
}
inline unsigned function_of(Byte function_swid) { return function_swid >> 4; }
inline unsigned swid_of(Byte function_swid) { return function_swid & 0x0F; }

// Report id of a request built by the library: short up to 7 bytes, long from 8 on.
Byte report_id_for_size(size_t size);

// 0x10/0x11, 0xFF, index, (function << 4 | swid) cut to 8 bits, then the parameters.
Bytes build_feature_request(unsigned feature_index, unsigned function, unsigned swid,
                            std::span<const Byte> params);

struct PingRequest {
  Bytes bytes;
  std::vector<unsigned> echoed_positions;
};
// The engine's ping: Pellar++ puts the ping value first and echoes nothing; every other
// protocol puts it at parameter position 2 and wants it echoed there.
PingRequest build_ping(unsigned swid, Byte ping_value, FeatureProtocol protocol);

// Written after every command while the receiver-echo workaround is on; never answered.
Bytes build_flush(unsigned swid);

// A copy with the low four bits of byte 3 set to `swid`; unchanged below 4 bytes.
Bytes with_swid(std::span<const Byte> bytes, unsigned swid);
// In place; does nothing to fewer than 4 bytes.
void set_swid(Bytes& bytes, unsigned swid);

// The response cache's key (and stored value) of a report: its software id set to 0xA.
inline Bytes cache_form(std::span<const Byte> bytes) { return with_swid(bytes, kCacheSwid); }

// A Vextor 1.0 receiver notification (sub id 0x40, 0x41, 0x49 or 0x4B in byte 2).
bool is_vxr10_notification(std::span<const Byte> report);

// The bytes from byte 4 on; empty for 4 bytes or fewer.
Bytes payload_of(std::span<const Byte> report);

// A copy extended with zero bytes to `size` when shorter.
Bytes zero_extended(std::span<const Byte> report, size_t size);

}  // namespace vextor
}  // namespace vurov
