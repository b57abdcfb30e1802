#pragma once
// Event packets of the gesture feature (0x6501). A notification is a run of packets: a
// header byte (high four bits the event type, low four bits n, the data length 1-15), then
// n data bytes; a 0 header or the end of the payload ends the run. The data is a bit
// string read from the most significant bit of byte 0 on (bits beyond it read as 0): the
// divert index (signed, the device's divert-index width), then the values of the
// gesture's report layout with the widths the gesture declared.
//
// A width of 0 is the variable-length form: groups of four bits, each three value bits
// (lowest first) under a continuation bit; a signed one is zigzag-coded (0, 1, 2, 3, 4 are
// 0, -1, 1, -2, 2). Values are 32 bits: a wider field keeps its low 32 bits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/GestureTable.h"

namespace vurov::gestures {

// The value of `width` bits at the cursor, which moves past them; a signed value in two's
// complement.
uint32_t decode_field(const Byte* data, size_t size, unsigned& cursor, unsigned width, bool isSigned);

// What decoding needs of one gesture record, copied out of the table.
struct PacketGesture {
  uint32_t gestureIndex = 0;
  GestureId gestureId = 0;
  uint32_t reportLayout = kLayoutUndecoded;
  uint32_t periodUnitUs = 0;
  std::array<Byte, 16> widths{};
  size_t widthCount = 0;

  static PacketGesture of(uint32_t gestureIndex, const GestureInfo& record);
  // Width n: entry n, the last entry beyond the list, 0 for an empty list.
  unsigned width_of_field(size_t n) const;
};

// One decoded packet, by the callback it becomes.
struct GestureEvent {
  enum Kind { TriggerXY, DxDy, FingerStart, FingerProgress, Unknown };
  Kind kind = Unknown;
  uint32_t gestureIndex = 0;
  GestureId gestureId = 0;
  EventType type{};
  // TriggerXY: x, y; DxDy: period, dx, dy, dist, angle; FingerStart: x, y, w, h;
  // FingerProgress: period, dX, dY, dW, dH.
  std::array<int, 5> values{};
  std::vector<Byte> bytes;  // Unknown: the packet's data
};

// The values of a packet whose divert index ended at `cursor`.
GestureEvent decode_packet(const PacketGesture& gesture, EventType type, const Byte* data, size_t size,
                           unsigned cursor);

// A packet of a notification: its event type and where its data lies.
struct PacketSpan {
  EventType type{};
  size_t offset = 0;
  size_t length = 0;
};
// The packets of a notification. A header announcing 0 bytes or more than are left ends the
// run and sets `badLength` to that header's n and `left` to the bytes after it.
std::vector<PacketSpan> split_packets(const std::vector<Byte>& payload, bool& bad, unsigned& badLength,
                                      size_t& left);

}  // namespace vurov::gestures
