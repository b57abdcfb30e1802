/*
 * Cuts a notification payload into packet spans and turns the data of one packet into a gesture
 * event. The spans hold offsets into the payload, so they are meaningful only together with it. A
 * single bit cursor links the steps: the divert index is read first, and decode_packet continues
 * from the bit where that read ended, taking its widths from a PacketGesture copied out of the
 * table.
 */
#include "CrossPlatform/vurov/Source/GestureEventDecoding.h"

#include <algorithm>

namespace vurov::gestures {
namespace {

// Bit 10, for example, is in byte 1 at shift 5, because bit 0 is a byte's most significant bit.
inline unsigned bit_at(const Byte* data, size_t size, unsigned k) {
  const size_t byte = k >> 3;
  return byte < size ? (data[byte] >> (7 - (k & 7))) & 1u : 0u;
}

}  // namespace

uint32_t decode_field(const Byte* data, size_t size, unsigned& cursor, unsigned width, bool isSigned) {
  if (width > 0) {
    uint32_t value = 0;
    unsigned left = width;
    // Whole bytes while the cursor is on a byte boundary; shifting by 8 keeps the low 32 bits.
    while (left >= 8 && (cursor & 7) == 0) {
      const size_t byte = cursor >> 3;
      value = value << 8 | (byte < size ? data[byte] : 0u);
      cursor += 8;
      left -= 8;
    }
    for (; left > 0; --left) value = value << 1 | bit_at(data, size, cursor++);
    // Four bits 1110 read as 14 and become 0xFFFFFFFE, which is -2. The width test comes first
    // because shifting by 32 or more is undefined.
    if (isSigned && width < 32 && (value >> (width - 1)) & 1u) value |= ~0u << width;
    return value;
  }
  uint32_t value = 0;
  for (unsigned shift = 0;; shift += 3) {
    unsigned group = 0;
    for (int i = 0; i < 4; ++i) group = group << 1 | bit_at(data, size, cursor++);
    // The group at shift 30 adds only its low two bits; later groups still move the cursor but add
    // nothing, as such a shift would be undefined.
    if (shift < 32) value |= static_cast<uint32_t>(group & 7u) << shift;
    // Bits beyond the data read as 0: a run ends at the latest one group after the data.
    if ((group & 8u) == 0) break;
  }
  // Groups 1101 0010 give 5 + (2 << 3) = 21; signed, that is 10 with all bits inverted, or -11.
  if (isSigned) value = (value >> 1) ^ (0u - (value & 1u));
  return value;
}

PacketGesture PacketGesture::of(uint32_t gestureIndex, const GestureInfo& record) {
  PacketGesture g;
  g.gestureIndex = gestureIndex;
  g.gestureId = record.gestureId;
  g.reportLayout = record.reportLayout;
  g.periodUnitUs = record.periodUnitUs;
  // Widths beyond the array's 16 entries are dropped, and width_of_field then repeats the last one
  // kept.
  g.widthCount = std::min(record.fieldWidths.size(), g.widths.size());
  std::copy_n(record.fieldWidths.begin(), g.widthCount, g.widths.begin());
  return g;
}

unsigned PacketGesture::width_of_field(size_t n) const {
  if (widthCount == 0) return 0;
  return widths[std::min(n, widthCount - 1)];
}

GestureEvent decode_packet(const PacketGesture& g, EventType type, const Byte* data, size_t size, unsigned cursor) {
  GestureEvent e;
  e.gestureIndex = g.gestureIndex;
  e.gestureId = g.gestureId;
  e.type = type;
  // n selects only the width; the position comes from the shared cursor, so the calls must follow
  // the order of the values in the packet.
  auto read = [&](size_t n, bool isSigned) {
    return static_cast<int>(decode_field(data, size, cursor, g.width_of_field(n), isSigned));
  };
  switch (g.reportLayout) {
    case kLayoutPosition:
      e.kind = GestureEvent::TriggerXY;
      e.values[0] = read(0, false);
      e.values[1] = read(1, false);
      break;
    case kLayoutFingerTracking:
      if (type == 1) {
        e.kind = GestureEvent::FingerStart;
        for (size_t n = 0; n < 4; ++n) e.values[n] = read(n, true);
      } else {
        e.kind = GestureEvent::FingerProgress;
        e.values[0] = g.periodUnitUs != 0 ? read(0, false) : 1;
        for (size_t n = 0; n < 4; ++n) e.values[n + 1] = read(n, true);
      }
      break;
    case kLayoutTwoDeltas:
    case kLayoutDeltaDistance:
    case kLayoutDeltaAngle: {
      e.kind = GestureEvent::DxDy;
      const bool withPeriod = g.periodUnitUs != 0;
      // Without a period unit the packet carries no period: 1 is stored, no bits are consumed and
      // dx takes width 0.
      e.values[0] = withPeriod ? read(0, false) : 1;
      const size_t k = withPeriod ? 1 : 0;
      e.values[1] = read(k, true);
      // dy, dist or angle: values 2, 3 or 4
      e.values[g.reportLayout - kLayoutTwoDeltas + 2] = read(k + 1, true);
      break;
    }
    default:
      e.kind = GestureEvent::Unknown;
      // Copies from the start of the data, not from the cursor, so the divert index bits are
      // included.
      e.bytes.assign(data, data + size);
      break;
  }
  return e;
}

std::vector<PacketSpan> split_packets(const std::vector<Byte>& payload, bool& bad, unsigned& badLength,
                                      size_t& left) {
  std::vector<PacketSpan> packets;
  bad = false;
  for (size_t i = 0; i < payload.size();) {
    const Byte header = payload[i];
    if (header == 0) break;
    const unsigned n = header & 0x0F;
    const size_t after = payload.size() - i - 1;
    // Header 0x13 with two bytes after it gives n = 3, badLength = 3 and left = 2. Packets found
    // earlier are still returned; without a bad header, badLength and left stay untouched.
    if (n == 0 || n > after) {
      bad = true;
      badLength = n;
      left = after;
      break;
    }
    packets.push_back({static_cast<EventType>(header >> 4), i + 1, n});
    i += 1 + n;
  }
  return packets;
}

}  // namespace vurov::gestures
