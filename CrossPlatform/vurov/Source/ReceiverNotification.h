#pragma once
// The receiver's own notifications, parsed from an input report with every position
// checked against the report's length. The receiver bus acts on the parsed value; the
// routing of other reports to the device in a slot is decided by `routing_slot`.
//
//   sub-id  notification               positions (20-byte report for the long ones)
//   0x41    device connection          1 index (1…N), 3 protocol, 4 type / bit 6 link down, 5-6 pid (LE)
//   0x40    device unpaired            1 index (1…N), 3 = 0x02
//   0x4A    pairing-lock state         3 state (1 = open), 4 error
//   0x4D    pass-key display           3 n (≤ 16), 4… pass-key, 10-15 address
//   0x4E    pass-key entry             3 code, 4-9 address
//   0x4F    discovery advertisement    3-4 counter (LE), 5 part 0-3, …
//   0x52    discovery recovery         3-4 counter (LE), 5 part 0-3, …
//   0x53    discovery status           3 state, 4 error
//   0x54    pairing status             3 state, 4 error, 5-10 address, 11 device index
//   0x56    firmware-update control time-out
//   0x80    under 0xFF with register 0x00: a write to register 0x00 was acknowledged

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov::receiver {

namespace NotificationId {
inline constexpr Byte DeviceUnpaired = 0x40;
inline constexpr Byte DeviceConnection = 0x41;
inline constexpr Byte LockingChange = 0x4A;
inline constexpr Byte PassKeyDisplay = 0x4D;
inline constexpr Byte PassKeyEntry = 0x4E;
inline constexpr Byte DiscoveryAdvertise = 0x4F;
inline constexpr Byte DiscoveryRecovery = 0x52;
inline constexpr Byte DiscoveryStatus = 0x53;
inline constexpr Byte PairingStatus = 0x54;
inline constexpr Byte DfuControlTimeout = 0x56;
}  // namespace NotificationId

inline constexpr size_t kMinimumReport = 7;
inline constexpr size_t kLongNotification = 20;
inline constexpr Byte kUnpairedMarker = 0x02;
inline constexpr Byte kLinkDownBit = 0x40;
inline constexpr Byte kDeviceTypeMask = 0x0F;
inline constexpr Byte kLockOpen = 1;
inline constexpr Byte kPairingStatePaired = 2;

struct DeviceConnection {
  unsigned slot;
  uint16_t productId;
  Byte deviceType;
  Byte protocolType;
  bool connected;
};
struct DeviceUnpaired {
  unsigned slot;
};
struct LockingChange {
  Byte state;
  Byte error;
  bool open() const { return state == kLockOpen; }
};
struct PassKeyDisplay {
  std::string address;
  std::vector<Byte> passKey;
};
struct PassKeyEntry {
  std::string address;
  Byte code;
};
// One part of a discovery report; the discovery tables assemble the parts.
struct DiscoveryPart {
  bool recovery;  // 0x52
  uint16_t counter;
  Byte part;      // 0 device record, 1-3 name pieces
  std::vector<Byte> report;  // the 20-byte report
};
struct DiscoveryStatus {
  Byte state;
  Byte error;
};
struct PairingStatus {
  std::string address;
  Byte deviceIndex;  // as sent
  Byte state;
  Byte error;
  bool paired() const { return state == kPairingStatePaired && error == 0; }
};
struct DfuControlTimeout {};
struct RegisterZeroWritten {};

// A report that is none of the receiver's own notifications, or that fails a check.
struct NotANotification {
  const char* reason = "";  // empty for an ordinary report, else why it was refused
};

using Notification = std::variant<NotANotification, DeviceConnection, DeviceUnpaired, LockingChange, PassKeyDisplay,
                                  PassKeyEntry, DiscoveryPart, DiscoveryStatus, PairingStatus, DfuControlTimeout,
                                  RegisterZeroWritten>;

// Parses one input report of a receiver with `slotCount` slots (N).
Notification parse_notification(std::span<const Byte> report, unsigned slotCount);

// The slot a report is routed to: byte 1 from 1 to N, byte 2 neither 0x40 nor 0x41, a
// report of at least 7 bytes. Index 0 and 0xFF are the receiver's own.
std::optional<unsigned> routing_slot(std::span<const Byte> report, unsigned slotCount);

// The slot of a report for write and traffic forwarding: 7 bytes or more, byte 1 from 1 to N.
std::optional<unsigned> forwarding_slot(std::span<const Byte> report, unsigned slotCount);

// An address as text: the bytes from last to first, two lower-case hexadecimal digits
// each, joined by ":" (01 02 03 04 05 A6 gives "a6:05:04:03:02:01").
std::string to_formatted_byte_string(std::span<const Byte> bytes);

}  // namespace vurov::receiver
