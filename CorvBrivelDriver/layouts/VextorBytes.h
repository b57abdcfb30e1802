#pragma once
// Vextor report bytes as the drivers build and read them.
//
// Vextor 2.0:  0 report id (0x10 short of 7 bytes, 0x11 long of 20), 1 device index
//              (0xFF for a device on its own link), 2 feature index, 3 function (high
//              nibble) and software id (low nibble), 4.. parameters.
//   error:     2 = 0xFF, 3 request's feature index, 4 request's function and software
//              id, 5 error code. A relayed Vextor 1.0 error carries 0x8F in byte 2.
// Vextor 1.0:  0 = 0x10, 1 device index, 2 sub-id (0x80 write, 0x81 read, 0x8F error),
//              3 register, 4..6 parameters. Error: 3 failed sub-id, 4 register, 5 code.

#include <cstddef>
#include <cstdint>

namespace corvdrv::vxr {

inline constexpr uint8_t kShortId = 0x10;
inline constexpr uint8_t kLongId = 0x11;
inline constexpr size_t kShortSize = 7;
inline constexpr size_t kLongSize = 20;
inline constexpr size_t kMaxPayload = 16;

inline constexpr size_t kReportId = 0;
inline constexpr size_t kDeviceIndex = 1;
inline constexpr size_t kFeatureIndex = 2;
inline constexpr size_t kFunctionSwid = 3;
inline constexpr size_t kParams = 4;

inline constexpr uint8_t kOwnLink = 0xFF;
inline constexpr uint8_t kErrorMarker = 0xFF;
inline constexpr uint8_t kVxr10ErrorMarker = 0x8F;
inline constexpr size_t kErrorFeatureIndex = 3;
inline constexpr size_t kErrorFunctionSwid = 4;
inline constexpr size_t kErrorCode = 5;

// Error codes the emulation answers with.
inline constexpr uint8_t kErrorInvalidArgument = 2;
inline constexpr uint8_t kErrorInvalidFeatureIndex = 6;
inline constexpr uint8_t kErrorInvalidFunction = 7;
inline constexpr uint8_t kErrorUnsupported = 9;

inline constexpr bool isVextorReportId(uint8_t id) { return (id & 0xFE) == kShortId; }
inline constexpr uint8_t functionOf(uint8_t b) { return b >> 4; }
inline constexpr uint8_t swidOf(uint8_t b) { return b & 0x0F; }
inline constexpr uint8_t functionSwid(uint8_t function, uint8_t swid) {
  return static_cast<uint8_t>((function << 4) | (swid & 0x0F));
}

}  // namespace corvdrv::vxr

namespace corvdrv::vxr10 {

inline constexpr uint8_t kWriteShort = 0x80;
inline constexpr uint8_t kReadShort = 0x81;
inline constexpr uint8_t kError = 0x8F;

inline constexpr size_t kSubId = 2;
inline constexpr size_t kRegister = 3;
inline constexpr size_t kParams = 4;
inline constexpr size_t kErrorSubId = 3;
inline constexpr size_t kErrorRegister = 4;
inline constexpr size_t kErrorCode = 5;

inline constexpr uint8_t kRegNotifications = 0x00;
inline constexpr uint8_t kRegFeatureFlags = 0x01;  // bit 1 smart scroll, bit 6 high-resolution wheel
inline constexpr uint8_t kRegBatteryLevelSteps = 0x07;
inline constexpr uint8_t kRegBatteryMileage = 0x0D;
inline constexpr uint8_t kRegSensorResolution = 0x63;
inline constexpr uint8_t kRegFirmware = 0xF1;

inline constexpr uint8_t kSmartScrollBit = 0x02;
inline constexpr uint8_t kHiResBit = 0x40;
inline constexpr uint8_t kBatteryNoticeFlag = 0x10;
inline constexpr uint8_t kFirmwareVersion = 0x01;
inline constexpr uint8_t kFirmwareBuild = 0x02;

}  // namespace corvdrv::vxr10
