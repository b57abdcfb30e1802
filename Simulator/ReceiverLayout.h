#pragma once
// Byte layout of a receiver's Vextor 1.0 register messages and notifications, as the
// simulated receiver speaks them. Kept apart from the library's own layout on purpose:
// the simulator is the reference the library's register commands are tested against.
//
//   short (7 bytes):  0x10, device index, sub-id, register, 3 value bytes
//   long (20 bytes):  0x11, device index, sub-id, register, 16 value bytes
//   error reply:      0x10, device index, 0x8F, failed sub-id, register, error, 0
//
// Device index 0xFF is the receiver; 1 to N the device paired in slot index - 1.

#include <cstddef>
#include <cstdint>

#include "Simulator/VextorLayout.h"

namespace sim::vxr10 {

inline constexpr uint8_t kShortId = 0x10;
inline constexpr uint8_t kLongId = 0x11;
inline constexpr size_t kShortSize = 7;
inline constexpr size_t kLongSize = 20;
inline constexpr uint8_t kReceiverIndex = 0xFF;

inline constexpr uint8_t kWriteShort = 0x80;
inline constexpr uint8_t kReadShort = 0x81;
inline constexpr uint8_t kWriteLong = 0x82;
inline constexpr uint8_t kReadLong = 0x83;
inline constexpr uint8_t kErrorReply = 0x8F;

// Error bytes of the error reply.
enum class Error : uint8_t {
  Success = 0,
  InvalidSubid = 1,
  InvalidAddress = 2,
  InvalidValue = 3,
  ConnectFail = 4,
  TooManyDevices = 5,
  AlreadyExists = 6,
  Busy = 7,
  UnknownDevice = 8,
  ResourceError = 9,
  RequestUnavailable = 10,
  InvalidParamValue = 11,
  WrongPinCode = 12,
};

// Registers.
inline constexpr uint8_t kNotificationFlags = 0x00;
inline constexpr uint8_t kConnectionState = 0x02;
inline constexpr uint8_t kConfigPending = 0x03;
inline constexpr uint8_t kPairingControl = 0xB2;
inline constexpr uint8_t kActivity = 0xB3;
inline constexpr uint8_t kPairingInfo = 0xB5;
inline constexpr uint8_t kBleTorvDiscovery = 0xC0;
inline constexpr uint8_t kBleTorvPairing = 0xC1;
inline constexpr uint8_t kEnterDfu = 0xF0;
inline constexpr uint8_t kFirmwareVersion = 0xF1;
inline constexpr uint8_t kFirmwareInfo = 0xF4;
inline constexpr uint8_t kDfuControl = 0xF5;
inline constexpr uint8_t kSession = 0xF7;
inline constexpr uint8_t kPassword0 = 0xF8;
inline constexpr uint8_t kFeatureMask = 0xF9;
inline constexpr uint8_t kFeatureEnable = 0xFA;
inline constexpr uint8_t kUniqueId = 0xFB;

// Register 0x00, value byte 1.
inline constexpr uint8_t kWirelessNotificationsBit = 0x01;
inline constexpr uint8_t kSoftwarePresentBit = 0x08;

// Register 0xB5 pages (byte 4 of the read), the slot index added.
inline constexpr uint8_t kPagePairingInfo = 0x20;
inline constexpr uint8_t kPageSerial = 0x30;
inline constexpr uint8_t kPageName = 0x40;
inline constexpr uint8_t kPageBleTorvPairingInfo = 0x51;
inline constexpr uint8_t kPageBleTorvName = 0x61;

// Notification sub-ids.
inline constexpr uint8_t kDeviceUnpaired = 0x40;
inline constexpr uint8_t kDeviceConnection = 0x41;
inline constexpr uint8_t kLockingChange = 0x4A;
inline constexpr uint8_t kPassKeyDisplay = 0x4D;
inline constexpr uint8_t kPassKeyEntry = 0x4E;
inline constexpr uint8_t kDiscoveryAdvertise = 0x4F;
inline constexpr uint8_t kDiscoveryRecovery = 0x52;
inline constexpr uint8_t kDiscoveryStatus = 0x53;
inline constexpr uint8_t kPairingStatus = 0x54;
inline constexpr uint8_t kDfuControlTimeout = 0x56;

inline constexpr uint8_t kLinkDownBit = 0x40;

}  // namespace sim::vxr10
