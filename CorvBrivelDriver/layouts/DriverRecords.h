#pragma once
// Byte layouts the filter driver and the agent share: the user-client selectors, the
// 56-byte event record (LLEventStruct), the 32-byte Vextor 2.0 feature structure
// (LLVextor20FeatureStruct), the presence answer and the touch record. Everything is
// little-endian. Readers are bounds-checked: a payload length above 16 reads as 16, a
// touch length above 24 as 24.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace driverclient {

// User-client selectors.
enum Selector : uint32_t {
  kSelectorVersion = 0,
  kSelectorOpen = 1,
  kSelectorClose = 2,
  kSelectorClearElements = 3,
  kSelectorHasReportId = 4,
  kSelectorQueryFeature = 5,
  kSelectorSendFeature = 6,
  kSelectorPointerResolution = 7,
  kSelectorPointerAxis = 8,
  kSelectorPointerAcceleration = 9,
  kSelectorWheelResolution = 10,
  kSelectorTiltResolution = 11,
  kSelectorExchangeCommandAndOption = 12,
  kSelectorPostHIDEvent = 13,
  kSelectorPostHIDPointerEvent = 14,
  kSelectorMouseButton = 15,
  kSelectorDoubleClick = 16,
  kSelectorTripleClick = 17,
  kSelectorButtonLock = 18,
  kSelectorMouseWheel = 19,
  kSelectorTiltWheel = 20,
  kSelectorKeyboardKey = 21,
  kSelectorKeyCode = 22,
  kSelectorLEDs = 23,
  kSelectorSensorResolution = 24,
  kSelectorRequestStates = 25,
  kSelectorTouchMode = 26,
  kSelectorDisableMouseButtons = 27,
  kSelectorDisableMouseWheel = 28,
  kSelectorSwapPrimaryMouseButton = 29,
  kSelectorInvertMouseWheel = 30,
  kSelectorGetEvent = 31,
  kSelectorPointerSpeedMultiplier = 32,
};
inline constexpr uint32_t kSelectorCount = 33;

// Interface versions: 1 the queue-based driver, 2 the completion-based one.
inline constexpr uint64_t kInterfaceVersionQueue = 1;
inline constexpr uint64_t kInterfaceVersionCompletion = 2;

// Record types.
enum RecordType : uint32_t {
  kRecordMouseButtons = 11,
  kRecordMouseWheel = 13,
  kRecordCapsLock = 23,
  kRecordFnFunction = 24,
  kRecordBatteryLevel = 31,
  kRecordTouch = 50,
  kRecordVextorReport = 51,
  kRecordFeaturePresence = 52,
};

// Vextor 2.0 result codes carried in answers.
enum VextorResult : uint8_t {
  kVxrRequest = 1,
  kVxrResponse = 2,
  kVxrError = 3,
  kVxrTimeout = 4,
  kVxrNoFeature = 5,
  kVxrBroadcast = 6,
  kVxrAse = 7,
};

inline constexpr size_t kRecordSize = 56;
inline constexpr size_t kRecordPayload = 16;
inline constexpr size_t kRecordScalars = kRecordSize / 8;  // a completion carries it as 7 scalars
inline constexpr size_t kFeatureStructSize = 32;
inline constexpr size_t kFeaturePayloadMax = 16;
inline constexpr size_t kTouchDataMax = 24;
inline constexpr size_t kTouchRecordSize = 40;
inline constexpr size_t kHIDEventSize = 40;
inline constexpr size_t kHIDPointerEventSize = 24;

using Record = std::array<uint8_t, kRecordSize>;

// Little-endian field access over a byte span; reads beyond the span give 0.
uint64_t readLE(std::span<const uint8_t> bytes, size_t offset, size_t width);
void writeLE(std::span<uint8_t> bytes, size_t offset, size_t width, uint64_t value);

uint32_t recordType(const Record& record);
uint64_t recordTime(const Record& record);
std::span<const uint8_t> recordPayload(const Record& record);
Record makeRecord(uint32_t type, uint64_t time, std::span<const uint8_t> payload);
// A record from a completion's 7 scalars (scalar i holds bytes 8i..8i+7).
Record recordFromScalars(std::span<const uint64_t, kRecordScalars> scalars);
std::array<uint64_t, kRecordScalars> scalarsFromRecord(const Record& record);

// LLVextor20FeatureStruct: time at 0, kind at 8, feature id at 10, function at 12, payload
// length at 13, payload at 14..29.
struct FeatureReport {
  uint64_t time = 0;
  uint8_t kind = 0;
  uint16_t featureId = 0;
  uint8_t function = 0;
  std::vector<uint8_t> payload;  // at most 16 bytes
};
// The request the agent sends with selector 6: kind 1, payload cut to 16 bytes.
std::array<uint8_t, kFeatureStructSize> encodeFeatureRequest(uint16_t featureId, uint8_t function,
                                                             std::span<const uint8_t> payload);
std::array<uint8_t, kFeatureStructSize> encodeFeatureReport(const FeatureReport& report);
// nullopt for fewer than 32 bytes; a length byte above 16 reads 16 bytes.
std::optional<FeatureReport> decodeFeatureReport(std::span<const uint8_t> bytes);

// LLVextor20FeatureQueryStruct: result at 0, feature id at 2, present flag at 4.
struct FeatureQuery {
  uint8_t result = 0;
  uint16_t featureId = 0;
  uint8_t present = 0;
};
std::array<uint8_t, kRecordSize - kRecordPayload> encodeFeatureQuery(const FeatureQuery& query);
std::optional<FeatureQuery> decodeFeatureQuery(std::span<const uint8_t> bytes);

// A type-50 record's fields and the 40-byte touch record handed to the gesture device.
struct TouchFrame {
  uint64_t time = 0;
  uint16_t mode = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t buttons = 0;
  std::vector<uint8_t> data;  // at most 24 bytes
};
TouchFrame decodeTouchRecord(const Record& record);
Record encodeTouchRecord(uint64_t recordTimeStamp, const TouchFrame& frame);
std::array<uint8_t, kTouchRecordSize> touchRecordForGestures(const TouchFrame& frame);

// Value conversions of the scalar calls.
// Truncated toward zero; a value past int64_t's range gives its nearer end, one that is no
// number gives 0.
int64_t toFixed1616(double value);

}  // namespace driverclient
