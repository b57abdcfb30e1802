#pragma once
// The serialized form of a posted event, as the gesture logger stores it and the gesture
// log writer reads it: a 4-byte header, then fields, each a 4-byte field header (count,
// 16-bit big-endian; format; field number) and its big-endian payload. Field 109 carries
// the event's HID event data (the frame's fingers) in host byte order.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace touch {

// Payload formats.
enum EventFieldFormat : uint8_t {
  kFormatInt64 = 0x00,
  kFormatBytes = 0x10,
  kFormatInt32 = 0x40,
  kFormatFloat = 0xC0,
};

// The event fields the logger writes and the writer reads.
enum EventFieldNumber : uint8_t {
  kFieldButtonNumber = 3,
  kFieldMouseDeltaX = 4,
  kFieldMouseDeltaY = 5,
  kFieldKeyCode = 9,
  kFieldWheelDeltaY = 11,
  kFieldWheelDeltaX = 12,
  kFieldWheelDeltaZ = 13,
  kFieldEventType = 55,
  kFieldScrollContinuous = 88,
  kFieldWheelFixedDeltaY = 93,
  kFieldWheelFixedDeltaX = 94,
  kFieldWheelFixedDeltaZ = 95,
  kFieldWheelPixelDeltaY = 96,
  kFieldWheelPixelDeltaX = 97,
  kFieldWheelPixelDeltaZ = 98,
  kFieldScrollPhase = 99,
  kFieldHIDEventData = 109,
  kFieldGesture = 110,
  kFieldUnnamed111 = 111,
  kFieldUnnamed112 = 112,
  kFieldMagnification = 113,
  kFieldRotation = 114,
  kFieldDirection = 115,
  kFieldWhat = 117,
  kFieldGestureDeltaX = 118,
  kFieldGestureDeltaY = 119,
  kFieldGestureDeltaZ = 120,
  kFieldMotion = 123,
  kFieldProgress = 124,
  kFieldSwipeX = 125,
  kFieldSwipeY = 126,
  kFieldVelocityX = 129,
  kFieldVelocityY = 130,
  kFieldVelocityZ = 131,
  kFieldState = 132,
  kFieldDigitizerMask = 133,
  kFieldDockState = 134,
  kFieldSwipeNatural = 135,
  kFieldDockNatural = 136,
  kFieldScrollNatural = 137,
  kFieldUnnamed138 = 138,
};

struct EventField {
  uint16_t count = 0;
  uint8_t format = 0;
  uint8_t number = 0;
  std::span<const uint8_t> payload;

  // The first 32 bits of the payload (the upper half of a 64-bit value), big-endian.
  uint32_t word() const;
  float real() const;
  int64_t int64() const;
};

// Walks the fields of one event's data.
class EventDataReader {
 public:
  explicit EventDataReader(std::span<const uint8_t> data);
  // The next field; false at the end or when a field runs past the data.
  bool next(EventField& field);
  // The fields ended exactly at the data's end (after next() answered false).
  bool endedCleanly() const { return offset_ == data_.size(); }

 private:
  std::span<const uint8_t> data_;
  size_t offset_;
};

// Builds one event's data.
class EventDataWriter {
 public:
  EventDataWriter();
  void int32(uint8_t number, int32_t value);
  void int64(uint8_t number, int64_t value);
  void float32(uint8_t number, double value);
  void bytes(uint8_t number, std::span<const uint8_t> payload);
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  void header(uint16_t count, uint8_t format, uint8_t number);
  std::vector<uint8_t> data_;
};

// One finger of the HID event data.
struct HIDFinger {
  int id = 0;
  double x = 0, y = 0;  // 0..1
  double majorRadius = 0, minorRadius = 0;
  bool resting = false;
};

// The HID event data of a frame (layout of macOS 10.9 and later): a parent with the
// frame's time, a hand record and one digitizer record per finger.
std::vector<uint8_t> makeHIDFingerData(uint64_t time, std::span<const HIDFinger> fingers);

// Offsets of the 10.9 layout.
inline constexpr size_t kHIDParentChildCount = 32;
inline constexpr size_t kHIDParentFirstChild = 36;
inline constexpr size_t kHIDDigitizerSize = 88;

}  // namespace touch
