// The bit-level decoding of gesture event packets: fixed-width fields, signed and
// unsigned, across byte boundaries, wider than 32 bits, and the variable-length form,
// checked against the simulator's encoder; and the splitting of notifications into packets.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/GestureEventDecoding.h"
#include "Simulator/GesturesFeature.h"

namespace vurov::gestures {
namespace {

struct FieldCase {
  const char* what;
  std::vector<Byte> data;
  unsigned skip;  // bits before the field
  // Width 0 selects the variable-length form, whose size comes from the data itself.
  unsigned width;
  bool isSigned;
  int32_t value;
  unsigned cursorAfter;
};

// The variable form is a run of nibbles: the top bit says that another follows, the other three
// carry value, lowest group first. 0x9A 0x10 gives 1, 2 and 1, so 1 + 2*8 + 1*64 = 81 after 12
// bits. Signed, even numbers n mean n/2 and odd ones -(n+1)/2, so 81 becomes -41. Bits past the
// data read as 0, which also ends a run.
TEST(GestureDecoding, FieldsAsTheDeviceEncodesThem) {
  const FieldCase cases[] = {
      {"4-bit unsigned", {0x4F}, 0, 4, false, 4, 4},
      {"4-bit signed all ones", {0x4F}, 4, 4, true, -1, 8},
      {"byte across a boundary", {0x4F, 0xF0}, 4, 8, true, -1, 12},
      {"whole byte unsigned", {0xFF}, 0, 8, false, 255, 8},
      {"16 bits signed", {0x80, 0x00}, 0, 16, true, -32768, 16},
      {"beyond the data reads 0", {0x01}, 4, 8, false, 0x10, 12},
      {"32 bits signed", {0xFF, 0xFF, 0xFF, 0xFE}, 0, 32, true, -2, 32},
      {"40 bits keep the low 32", {0x12, 0x34, 0x56, 0x78, 0x9A}, 0, 40, false, 0x3456789A, 40},
      {"40 bits at an odd place", {0x01, 0x23, 0x45, 0x67, 0x89, 0xA0}, 4, 40, true, 0x3456789A, 44},
      {"255 bits", std::vector<Byte>(40, 0xFF), 0, 255, true, -1, 255},
      {"variable 81", {0x9A, 0x10}, 0, 0, false, 81, 12},
      {"variable -41", {0x9A, 0x10}, 0, 0, true, -41, 12},
      {"variable signed 0x2", {0x20}, 0, 0, true, 1, 4},
      {"variable signed 0x1", {0x10}, 0, 0, true, -1, 4},
      {"variable run past the data", {0x0F}, 4, 0, false, 7, 12},
      {"variable longer than 32 bits", std::vector<Byte>(8, 0xFF), 0, 0, false, -1, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned cursor = c.skip;
    EXPECT_EQ(static_cast<int32_t>(decode_field(c.data.data(), c.data.size(), cursor, c.width, c.isSigned)), c.value);
    EXPECT_EQ(cursor, c.cursorAfter);
  }
}

TEST(GestureDecoding, ReadsBackWhatTheSimulatorsEncoderWrote) {
  const int64_t values[] = {0, 1, -1, 2, -2, 3, 100, -100, 1000, -1000, 32767, -32768, 1 << 20, -(1 << 20)};
  for (int64_t v : values) {
    for (unsigned width : {0u, 12u, 17u, 24u}) {
      // Leaves out values the signed width cannot hold; 12 bits take -2048 to 2047, so 32767 is
      // skipped there.
      if (width && (v >= (int64_t(1) << (width - 1)) || v < -(int64_t(1) << (width - 1)))) continue;
      sim::GesturePacket p(2);
      p.bits(5, 3);  // off the byte boundary
      if (width) {
        p.bits(v, width);
      } else {
        p.variable(v, true);
      }
      // A marker behind the field. It reads back as -7 only if the first decode left the cursor
      // exactly at the end of its field.
      p.bits(-7, 5);
      const auto bytes = p.bytes();
      // Skips the three filler bits; the header byte is skipped by the + 1 on the data pointer.
      unsigned cursor = 3;
      SCOPED_TRACE(std::to_string(v) + " in " + std::to_string(width));
      EXPECT_EQ(static_cast<int32_t>(decode_field(bytes.data() + 1, bytes.size() - 1, cursor, width, true)), v);
      EXPECT_EQ(static_cast<int32_t>(decode_field(bytes.data() + 1, bytes.size() - 1, cursor, 5, true)), -7);
    }
  }
}

// The low nibble of a header is the number of bytes behind it. For 0x21 0x40 0x21 0x40 the
// packets' data starts at 1 and 3, one byte each.
TEST(GestureDecoding, NotificationsSplitIntoPackets) {
  struct Case {
    const char* what;
    std::vector<Byte> payload;
    std::vector<std::pair<size_t, size_t>> packets;  // offset, length
    bool bad;
  };
  const Case cases[] = {
      {"two packets of one byte", {0x21, 0x40, 0x21, 0x40}, {{1, 1}, {3, 1}}, false},
      {"a 0 header ends it", {0x21, 0x40, 0x00, 0x21, 0x40}, {{1, 1}}, false},
      {"first byte 0", {0x00, 0x21, 0x40}, {}, false},
      {"more announced than left", {0x21, 0x40, 0x35, 0x01, 0x02}, {{1, 1}}, true},
      {"length 0", {0x20, 0x21, 0x40}, {}, true},
      {"exactly to the end", {0x2F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {{1, 15}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool bad = false;
    unsigned n = 0;
    size_t left = 0;
    const auto packets = split_packets(c.payload, bad, n, left);
    std::vector<std::pair<size_t, size_t>> got;
    for (const auto& p : packets) got.emplace_back(p.offset, p.length);
    EXPECT_EQ(got, c.packets);
    EXPECT_EQ(bad, c.bad);
  }
  bool bad = false;
  unsigned n = 0;
  size_t left = 0;
  // Header 0x35 announces five bytes with two left; both numbers come back through the last two
  // parameters.
  split_packets({0x35, 0x01, 0x02}, bad, n, left);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(left, 2u);
}

}  // namespace
}  // namespace vurov::gestures
