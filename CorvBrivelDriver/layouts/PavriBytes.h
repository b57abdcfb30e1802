#pragma once
// The Tavrin receiver's own reports (ids 0x20 of 15 bytes and 0x21 of 32 bytes):
// byte 1 device index, byte 2 type.
//
//  0x41 device connection  3 flags (bit 1 set: ignore), 4..5 wireless product id (LE),
//                          6..9 report mask (LE)
//  0x42 link status        3 bit 0 set: link lost
//  0x40 device unpaired
//  0x02 mouse input        3..4 buttons (LE), 5..7 X and Y (two signed 12-bit), 8 wheel,
//                          9 horizontal pan
// Receiver commands (id 0x20, device index 0xFF, rest zero): 0x80 + switched-devices
// byte; 0x81 announce the paired devices again.

#include <cstddef>
#include <cstdint>

namespace corvdrv::pavri {

inline constexpr uint8_t kShortId = 0x20;
inline constexpr uint8_t kLongId = 0x21;
inline constexpr size_t kShortSize = 15;
inline constexpr size_t kLongSize = 32;

inline constexpr size_t kDeviceIndex = 1;
inline constexpr size_t kType = 2;

inline constexpr uint8_t kTypeMouse = 0x02;
inline constexpr uint8_t kTypeUnpaired = 0x40;
inline constexpr uint8_t kTypeConnection = 0x41;
inline constexpr uint8_t kTypeLinkStatus = 0x42;

inline constexpr size_t kConnectionFlags = 3;
inline constexpr uint8_t kConnectionIgnoreBit = 0x02;
inline constexpr size_t kConnectionProduct = 4;
inline constexpr size_t kConnectionMask = 6;
inline constexpr size_t kLinkFlags = 3;
inline constexpr uint8_t kLinkLostBit = 0x01;

inline constexpr size_t kMouseButtons = 3;
inline constexpr size_t kMouseXY = 5;
inline constexpr size_t kMouseWheel = 8;
inline constexpr size_t kMousePan = 9;

inline constexpr uint8_t kCommandSwitch = 0x80;
inline constexpr uint8_t kCommandAnnounce = 0x81;
inline constexpr uint8_t kReceiverIndex = 0xFF;

}  // namespace corvdrv::pavri
