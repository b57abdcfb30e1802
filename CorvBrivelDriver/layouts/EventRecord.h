#pragma once
// The 56-byte driver event record: type at 0, zero at 4, time stamp at 8, payload
// from 16 on, laid out per type. Little-endian, zero-filled before the payload.
//
//  type  payload (record offsets)
//   1    16 u16 page, 18 u16 usage, 20 s32 value
//  11    16 u32 button bits
//  12    16 u16 page, 18 u16 usage, 20 u32 down
//  13    16 s32 vertical, 20 s32 horizontal
//  14    16 u32 ratchet engaged          15  16 u32 air mode on
//  16    16 u8, 17 u8, 18 s8, 19 s8
//  21    16 u16 page, 18 u16 usage, 20 u32 down
//  22    16 s32 delta                    23  16 u32 caps lock active
//  24    16 u16 function code            31  16 u32 battery percent
//  32    16 u8, 18 u16, 20 u8, 21 u8     41, 42  no payload
//  50    16 u64 report time, 24 u16 mode, 26 s16 x, 28 s16 y, 30 u8 buttons,
//        31 u8 length (<= 24), 32..55 touch data
//  51    16..47 one feature structure
//  52    16 u8 status, 18 u16 feature id, 20 u8 present

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvdrv {

inline constexpr size_t kRecordSize = 56;
using EventRecord = std::array<uint8_t, kRecordSize>;

namespace record {
inline constexpr size_t kType = 0;
inline constexpr size_t kTime = 8;
inline constexpr size_t kPayload = 16;

inline constexpr size_t kPage = 16;
inline constexpr size_t kUsage = 18;
inline constexpr size_t kValue = 20;
inline constexpr size_t kFirst = 16;
inline constexpr size_t kSecond = 20;

inline constexpr size_t kTouchTime = 16;
inline constexpr size_t kTouchMode = 24;
inline constexpr size_t kTouchX = 26;
inline constexpr size_t kTouchY = 28;
inline constexpr size_t kTouchButtons = 30;
inline constexpr size_t kTouchLength = 31;
inline constexpr size_t kTouchData = 32;
inline constexpr size_t kTouchDataMax = 24;

inline constexpr size_t kPresenceStatus = 16;
inline constexpr size_t kPresenceFeature = 18;
inline constexpr size_t kPresenceFlag = 20;

inline constexpr size_t kBatteryMileage0 = 16;
inline constexpr size_t kBatteryMileage1 = 18;
inline constexpr size_t kBatteryMileage2 = 20;
inline constexpr size_t kBatteryMileage3 = 21;
}  // namespace record

enum class RecordType : uint32_t {
  HIDUsage = 1,
  MouseButtons = 11,
  MouseKey = 12,
  MouseWheel = 13,
  MouseRatchetingWheelStatus = 14,
  MouseAirModeStatus = 15,
  Gesture = 16,
  KeyboardKey = 21,
  KeyboardWheel = 22,
  CapsLockFeedback = 23,
  KeyboardFnFunction = 24,
  BatteryLevel = 31,
  BatteryMileage = 32,
  PropertiesUpdated = 41,
  DisconnectQueue = 42,
  TouchReport = 50,
  Vextor20Report = 51,
  Vextor20FeaturePresence = 52,
};

}  // namespace corvdrv
