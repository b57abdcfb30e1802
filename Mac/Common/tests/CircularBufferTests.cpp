#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Mac/Common/Network/CircularBuffer.h"

namespace {

using namespace corv;

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cbInit(&ring_, 100)); }
  void TearDown() override { cbRelease(&ring_); }
  // Writes a packet whose total length is `total` (12 header bytes + parts).
  bool writeTotal(std::size_t total, std::int32_t type, std::uint8_t fill) {
    std::vector<std::uint8_t> part(total - 12, fill);
    return cbWrite(&ring_, type, part.data(), part.size(), nullptr, 0);
  }
  CircularBuffer ring_;
};

TEST_F(RingTest, InitKeepsRequestedCapacityAndLocksWholePages) {
  EXPECT_EQ(ring_.capacity, 100u);
  EXPECT_GE(ring_.lockedLength, 100u);
  EXPECT_EQ(ring_.lockedLength % 4096, 0u);
  EXPECT_TRUE(cbIsEmpty(&ring_));
  EXPECT_EQ(cbPercentageFull(&ring_), 0u);
}

TEST_F(RingTest, OldestPacketsAreDroppedUntilTheNewOneFits) {
  ASSERT_TRUE(writeTotal(40, 1, 0xA));
  ASSERT_TRUE(writeTotal(50, 2, 0xB));
  EXPECT_EQ(ring_.used, 90u);
  ASSERT_TRUE(writeTotal(30, 3, 0xC));
  EXPECT_EQ(ring_.used, 80u);
  std::uint8_t out[64];
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 42u);  // the 50-byte packet is now the oldest
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(out[4], 0xB);
  EXPECT_EQ(cbPercentageFull(&ring_), 30u);
}

TEST_F(RingTest, PacketLongerThanCapacityEmptiesAndIsRefused) {
  ASSERT_TRUE(writeTotal(40, 1, 1));
  ASSERT_TRUE(writeTotal(40, 2, 2));
  EXPECT_FALSE(writeTotal(101, 3, 3));
  EXPECT_TRUE(cbIsEmpty(&ring_));
}

TEST_F(RingTest, LengthFieldStraddlingTheEndReadsBack) {
  ASSERT_TRUE(writeTotal(96, 1, 1));           // head 0, used 96
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 88u);  // head 96, empty
  const char partOne[] = "abcdef", partTwo[] = "XYZ";
  ASSERT_TRUE(cbWrite(&ring_, 77, partOne, 6, partTwo, 3));  // length field at 96..103 wraps
  std::uint8_t out[32] = {};
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 13u);
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 77);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 4), 9), "abcdefXYZ");
}

TEST_F(RingTest, ShortDestinationGetsTheFirstBytes) {
  const std::uint8_t parts[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(cbWrite(&ring_, 0x01020304, parts, 10, nullptr, 0));
  std::uint8_t out[6] = {};
  EXPECT_EQ(cbRead(&ring_, out, sizeof out), 14u);
  std::int32_t type;
  std::memcpy(&type, out, 4);
  EXPECT_EQ(type, 0x01020304);
  EXPECT_EQ(out[4], 1);
  EXPECT_EQ(out[5], 2);
}

TEST_F(RingTest, CorruptLengthFlushesAndNextWriteStartsAtOldHead) {
  ASSERT_TRUE(writeTotal(20, 1, 1));
  ASSERT_TRUE(writeTotal(20, 2, 2));
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 12u);  // head 20
  std::uint64_t bogus = 5000;
  std::memcpy(ring_.data + ring_.head, &bogus, sizeof bogus);
  EXPECT_EQ(cbRead(&ring_, nullptr, 0), 0u);
  EXPECT_TRUE(cbIsEmpty(&ring_));
  EXPECT_EQ(ring_.head, 20u);
  ASSERT_TRUE(writeTotal(16, 9, 9));
  std::uint64_t length;
  std::memcpy(&length, ring_.data + 20, sizeof length);
  EXPECT_EQ(length, 16u);
}

TEST(Ring, ReleaseZeroesTheRecord) {
  CircularBuffer ring;
  ASSERT_TRUE(cbInit(&ring, 10));
  cbRelease(&ring);
  EXPECT_EQ(ring.capacity, 0u);
  EXPECT_EQ(ring.data, nullptr);
  EXPECT_EQ(ring.pool, nullptr);
}

}  // namespace
