/*
 * Checks Buffer's byte format, its bounds checks and the text and places an Exception carries. The
 * format cases write into a new buffer and compare its readable bytes with hexadecimal text, while
 * the parsing cases start from such text and read fields out of it. Reading and writing move
 * separate offsets over the same storage, so fields come back in the order they were written. The
 * refusal cases expect an Exception and then look at an offset, or read or write again, to show
 * that the failed call consumed nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/net/Buffer.h"
#include "Platform/net/Exception.h"
#include "Platform/net/tests/HexBytes.h"

namespace net {
namespace {

using testing::Hex;
using testing::ToHex;

// Spaces in bytes only group the digits, since Hex skips them; name labels a failing case.
struct EncodingCase {
  const char* name;
  std::function<void(Buffer&)> write;
  const char* bytes;
};

TEST(BufferTest, WritesEachFieldKindBigEndian) {
  Guid guid;
  // Sixteen different values, so that any reordering of the GUID's bytes would show.
  for (size_t i = 0; i < 16; ++i) guid.bytes[i] = static_cast<uint8_t>(i);
  // The nested buffer is written as byte order 1, length 3, read offset 0 and write offset 3, then
  // its content: 4 * 4 + 3 = 19 bytes.
  const EncodingCase cases[] = {
      {"u16", [](Buffer& b) { b.WriteU16(0x1234); }, "1234"},
      {"u32", [](Buffer& b) { b.WriteU32(0x46415253); }, "46415253"},
      {"u64", [](Buffer& b) { b.WriteU64(0x0102030405060708ull); }, "0102030405060708"},
      {"i64", [](Buffer& b) { b.WriteI64(-2); }, "fffffffffffffffe"},
      {"bool", [](Buffer& b) { b.WriteBool(true); b.WriteBool(false); }, "0100"},
      {"string", [](Buffer& b) { b.WriteString("abc"); }, "00000003 616263"},
      {"empty string", [](Buffer& b) { b.WriteString(""); }, "00000000"},
      {"guid", [&](Buffer& b) { b.WriteGuid(guid); }, "000102030405060708090a0b0c0d0e0f"},
      {"buffer", [](Buffer& b) { b.WriteBuffer(Buffer::FromText("abc")); }, "00000001 00000003 00000000 00000003 616263"},
  };
  for (const EncodingCase& c : cases) {
    Buffer buffer(64);
    c.write(buffer);
    EXPECT_EQ(ToHex(buffer.Readable()), ToHex(Hex(c.bytes))) << c.name;
  }
}

TEST(BufferTest, ReadsBackWhatItWrote) {
  Buffer buffer(128);
  buffer.WriteU16(7);
  buffer.WriteU32(0xFFFFFFFF);
  buffer.WriteI64(-123456789012345);
  buffer.WriteString("host-a");
  // The inner buffer has 8 bytes of storage but only 4 written. Both numbers must come back, so
  // its unwritten room travels too.
  Buffer inner(8);
  inner.WriteU32(5);
  buffer.WriteBuffer(inner);
  EXPECT_EQ(buffer.ReadU16(), 7);
  EXPECT_EQ(buffer.ReadU32(), 0xFFFFFFFFu);
  EXPECT_EQ(buffer.ReadI64(), -123456789012345);
  EXPECT_EQ(buffer.ReadString(), "host-a");
  Buffer back = buffer.ReadBuffer();
  EXPECT_EQ(back.GetLength(), 8u);
  EXPECT_EQ(back.GetWriteOffset(), 4u);
  EXPECT_EQ(back.ReadU32(), 5u);
  // Nothing is left only if ReadBuffer consumed the 16-byte header and all 8 bytes of storage, not
  // just the 4 written ones.
  EXPECT_EQ(buffer.GetDataAvailableForReading(), 0u);
}

TEST(BufferTest, ABoolReadsTrueOnlyForOne) {
  // 02 and ff are here to rule out a test for "not zero".
  Buffer buffer = Buffer::FromBytes(Hex("01 02 00 ff"));
  EXPECT_TRUE(buffer.ReadBool());
  EXPECT_FALSE(buffer.ReadBool());
  EXPECT_FALSE(buffer.ReadBool());
  EXPECT_FALSE(buffer.ReadBool());
}

TEST(BufferTest, LittleEndianBuffersReadInTheirOwnOrder) {
  Buffer buffer = Buffer::FromBytes(Hex("01000000"), Endianness::kLittle);
  // Read in big-endian order, the same bytes would give 16777216.
  EXPECT_EQ(buffer.ReadU32(), 1u);
}

TEST(BufferTest, KeepsACarriedBuffersOffsets) {
  // Byte order 1, length 4, read offset 1, write offset 3, then "abcd": the readable part is bytes
  // 1 and 2, "bc".
  Buffer buffer = Buffer::FromBytes(Hex("00000001 00000004 00000001 00000003 61626364"));
  Buffer carried = buffer.ReadBuffer();
  EXPECT_EQ(carried.GetReadOffset(), 1u);
  EXPECT_EQ(carried.GetWriteOffset(), 3u);
  EXPECT_EQ(ToHex(carried.Readable()), "6263");
}

TEST(BufferTest, RefusesMalformedFieldsAndLeavesTheReadPositionAlone) {
  // A count of ffffffff plus its own 4 bytes wraps to 3 in 32-bit arithmetic, so a bounds check
  // that added them that way would let it through.
  const struct {
    const char* name;
    const char* bytes;
    bool isBuffer;
  } cases[] = {
      {"string longer than the bytes left", "00000005 6162", false},
      {"string count near 4 GiB", "ffffffff", false},
      {"short string count", "0000", false},
      {"buffer read offset past write offset", "00000001 00000002 00000002 00000001 6162", true},
      {"buffer write offset past length", "00000001 00000002 00000000 00000003 6162", true},
      {"buffer length past the bytes left", "00000001 7fffffff 00000000 00000000 6162", true},
      {"buffer byte order neither 0 nor 1", "00000002 00000002 00000000 00000002 6162", true},
      {"short buffer header", "00000001 00000002", true},
  };
  for (const auto& c : cases) {
    Buffer buffer = Buffer::FromBytes(Hex(c.bytes));
    if (c.isBuffer) {
      EXPECT_THROW(buffer.ReadBuffer(), Exception) << c.name;
    } else {
      EXPECT_THROW(buffer.ReadString(), Exception) << c.name;
    }
    // In several cases the count or header itself reads well before the field is refused, so the
    // offset must still end up at the field's start.
    EXPECT_EQ(buffer.GetReadOffset(), 0u) << c.name;
  }
}

TEST(BufferTest, RefusesToWritePastItsStorage) {
  Buffer buffer(5);
  buffer.WriteU32(1);
  EXPECT_THROW(buffer.WriteU16(1), Exception);
  // One byte is left here, while "a" needs 4 + 1. The count must not be written on its own before
  // the refusal.
  EXPECT_THROW(buffer.WriteString("a"), Exception);
  EXPECT_EQ(buffer.GetWriteOffset(), 4u);
  buffer.WriteU8(9);
  EXPECT_EQ(buffer.GetDataAvailableForWriting(), 0u);
}

TEST(BufferTest, RefusesToReadPastItsContent) {
  Buffer buffer = Buffer::FromBytes(Hex("000000"));
  EXPECT_THROW(buffer.ReadU32(), Exception);
  EXPECT_THROW(buffer.ReadGuid(), Exception);
  // The first two of the three bytes are still there to read after both refusals.
  EXPECT_EQ(buffer.ReadU16(), 0);
}

TEST(ExceptionTest, FormatsItsMessageAndNotesEveryPlace) {
  try {
    NET_THROW("Invalid payload size: %u.", 0u);
  } catch (Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Invalid payload size: 0.");
    // The code is -1 when the throw names none.
    EXPECT_EQ(e.GetErrorCode(), -1);
    ASSERT_EQ(e.GetLocations().size(), 1u);
    EXPECT_NE(e.GetLocations()[0].file.find("BufferTests.cpp"), std::string::npos);
    e.NoteLocation(NET_HERE);
    EXPECT_EQ(e.GetLocations().size(), 2u);
    EXPECT_NE(e.Report().find("Invalid payload size: 0."), std::string::npos);
  }
}

}  // namespace
}  // namespace net
