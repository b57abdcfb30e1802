#pragma once
// Vextor 1.0 register messages: the two message forms, the sub-ids and the receiver's
// registers, written once for the register commands, the receiver bus, the simulated
// receiver and the tests.
//
//   short (7 bytes):  0x10, device index, sub-id, register, 3 parameter bytes
//   long (20 bytes):  0x11, device index, sub-id, register, 16 parameter bytes
//
// Device index 0xFF addresses the receiver itself; 1 to N the paired device in slot
// index - 1. The receiver's error reply is short: sub-id 0x8F, byte 3 the failed
// sub-id, byte 4 its register, byte 5 the error byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

using Bytes = std::vector<Byte>;

namespace vxr10 {

inline constexpr size_t kReportId = 0;
inline constexpr size_t kDeviceIndex = 1;
inline constexpr size_t kSubId = 2;
inline constexpr size_t kRegister = 3;
inline constexpr size_t kParams = 4;

inline constexpr Byte kShortReportId = 0x10;
inline constexpr Byte kLongReportId = 0x11;
inline constexpr size_t kShortSize = 7;
inline constexpr size_t kLongSize = 20;
inline constexpr size_t kShortParams = kShortSize - kParams;  // 3
inline constexpr size_t kLongParams = kLongSize - kParams;    // 16

inline constexpr Byte kReceiverIndex = 0xFF;

// Error reply positions.
inline constexpr size_t kErrorSubId = 3;
inline constexpr size_t kErrorRegister = 4;
inline constexpr size_t kErrorByte = 5;

namespace SubId {
inline constexpr Byte WriteShort = 0x80;
inline constexpr Byte ReadShort = 0x81;
inline constexpr Byte WriteLong = 0x82;
inline constexpr Byte ReadLong = 0x83;
inline constexpr Byte ErrorReply = 0x8F;
}  // namespace SubId

namespace Register {
inline constexpr Byte Notifications = 0x00;     // notification and software flags
inline constexpr Byte ConnectionState = 0x02;
inline constexpr Byte ConfigPending = 0x03;
inline constexpr Byte PairingControl = 0xB2;    // VXR_DEVICE_CONNECTION_AND_DISCONNECTION
inline constexpr Byte Activity = 0xB3;
inline constexpr Byte PairingInfo = 0xB5;       // sub-registers: pairing info, names, serial
inline constexpr Byte BleTorvDiscovery = 0xC0;
inline constexpr Byte BleTorvPairing = 0xC1;
inline constexpr Byte EnterDfu = 0xF0;
inline constexpr Byte FirmwareInfo = 0xF4;
inline constexpr Byte DfuControl = 0xF5;
inline constexpr Byte Session = 0xF7;
inline constexpr Byte Password0 = 0xF8;
inline constexpr Byte FeatureMask = 0xF9;
inline constexpr Byte FeatureEnable = 0xFA;
inline constexpr Byte UniqueIdentifier = 0xFB;
}  // namespace Register

// Register 0x00, second parameter byte.
inline constexpr Byte kWirelessNotificationBit = 0x01;
inline constexpr Byte kSoftwarePresentBit = 0x08;
// Register 0x02, first parameter byte written to make the receiver report every paired device.
inline constexpr Byte kReportAllDevices = 0x02;

// Sub-register bases of register 0xB5 (byte 4 of the read); the slot index is added.
namespace PairingInfoPage {
inline constexpr Byte PairingInfo = 0x20;
inline constexpr Byte Name = 0x40;
inline constexpr Byte BleTorvPairingInfo = 0x51;
inline constexpr Byte BleTorvName = 0x61;
}  // namespace PairingInfoPage

// Register 0xB2, first parameter byte.
namespace PairingAction {
inline constexpr Byte OpenLock = 0x01;
inline constexpr Byte CloseLock = 0x02;
inline constexpr Byte Unpair = 0x03;
inline constexpr Byte OpenLockVantrel2 = 0x07;
}  // namespace PairingAction

// Register 0xC1, first parameter byte.
namespace BleTorvAction {
inline constexpr Byte Pair = 0x01;
inline constexpr Byte CancelPairing = 0x02;
inline constexpr Byte Unpair = 0x03;
}  // namespace BleTorvAction

// A short message; the parameters fill bytes 4 to 6.
Bytes short_message(Byte deviceIndex, Byte subId, Byte reg, Byte p0 = 0, Byte p1 = 0, Byte p2 = 0);
// A long message; at most 16 parameter bytes are taken, the rest is zero.
Bytes long_message(Byte deviceIndex, Byte subId, Byte reg, std::span<const Byte> params = {});

// True for the receiver's error reply (at least 6 bytes, sub-id 0x8F).
bool is_error_reply(std::span<const Byte> report);

}  // namespace vxr10
}  // namespace vurov
