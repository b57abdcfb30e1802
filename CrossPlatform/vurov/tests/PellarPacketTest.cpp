#include <gtest/gtest.h>

#include <numeric>

#include "CrossPlatform/vurov/Source/PellarPacketFormat.h"
#include "CrossPlatform/vurov/Source/PellarReassembler.h"

namespace vurov {
namespace {

using Packets = std::vector<std::vector<Byte>>;
using Kind = PellarReassembler::Result::Kind;

constexpr unsigned kMax = 8;
constexpr unsigned kHeader = 2;  // C = 5

// r i p0 … p(n-1) with p_k = 0xA0 + k.
std::vector<Byte> message(size_t payload) {
  std::vector<Byte> m{0x12, 0x03};
  for (size_t k = 0; k < payload; ++k) m.push_back(static_cast<Byte>(0xA0 + k));
  return m;
}

Packets split(const std::vector<Byte>& m) {
  Packets packets;
  EXPECT_EQ(pellar::split_message(m, kMax, kHeader, packets), pellar::SplitError::None);
  return packets;
}

TEST(PellarSplit, FourteenByteMessageGoesOutAsThreePackets) {
  const Packets packets = split(message(12));
  const Packets expected{{0x12, 0x03, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4},
                         {0x12, 0x03, 0x03, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9},
                         {0x12, 0x03, 0x04, 0xAA, 0xAB}};
  EXPECT_EQ(packets, expected);
}

TEST(PellarSplit, PacketCountsAndLastControlBytes) {
  struct Case {
    size_t payload;
    size_t packets;
    Byte lastControl;
    size_t lastSize;
  };
  const Case cases[] = {
      {0, 1, 0x00, 3},        // exactly the header: one packet ending in 0x00
      {5, 1, 0x00, 8},        // a 7-byte message: one full packet
      {6, 2, 0x02, 4},        // an 8-byte message: second packet carries one byte
      {10, 2, 0x02, 8},       // payload an exact multiple of the chunk: no empty packet
      {128 * 5, 128, 0xFE, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const Packets packets = split(message(c.payload));
    ASSERT_EQ(packets.size(), c.packets);
    EXPECT_EQ(packets.back()[kHeader], c.lastControl);
    EXPECT_EQ(packets.back().size(), c.lastSize);
    for (size_t n = 0; n + 1 < packets.size(); ++n) {
      EXPECT_EQ(packets[n].size(), kMax);
      EXPECT_EQ(packets[n][kHeader], pellar::control_byte(static_cast<unsigned>(n), true));
    }
  }
}

TEST(PellarSplit, RefusesWhatCannotBeSentAsOneMessage) {
  Packets packets{{1}};
  EXPECT_EQ(pellar::split_message(message(128 * 5 + 1), kMax, kHeader, packets), pellar::SplitError::TooManyPackets);
  EXPECT_TRUE(packets.empty());
  EXPECT_EQ(pellar::split_message(std::vector<Byte>{0x12}, kMax, kHeader, packets), pellar::SplitError::ShortMessage);
  EXPECT_EQ(pellar::split_message(message(3), 3, kHeader, packets), pellar::SplitError::BadSizes);
}

TEST(PellarReassembler, JoinsTheSplitMessage) {
  PellarReassembler joiner(kHeader);
  const auto m = message(12);
  const Packets packets = split(m);
  EXPECT_EQ(joiner.take(packets[0]).kind, Kind::Pending);
  EXPECT_EQ(joiner.take(packets[1]).kind, Kind::Pending);
  const auto done = joiner.take(packets[2]);
  EXPECT_EQ(done.kind, Kind::Message);
  EXPECT_EQ(done.bytes, m);
  EXPECT_FALSE(joiner.assembling());
}

TEST(PellarReassembler, RoundTripsEveryLengthUpTo128Packets) {
  for (size_t payload : {0u, 1u, 4u, 5u, 6u, 99u, 635u, 640u}) {
    PellarReassembler joiner(kHeader);
    const auto m = message(payload);
    std::vector<Byte> joined;
    for (const auto& packet : split(m)) {
      auto r = joiner.take(packet);
      if (r.kind == Kind::Message) joined = r.bytes;
    }
    EXPECT_EQ(joined, m) << payload;
  }
}

TEST(PellarReassembler, OutOfOrderPacketIsIgnored) {
  PellarReassembler joiner(kHeader);
  const Packets packets = split(message(12));
  std::vector<Byte> stray = packets[1];
  stray[kHeader] = 0x05;  // sequence 2 while 1 is expected
  joiner.take(packets[0]);
  EXPECT_EQ(joiner.take(stray).kind, Kind::Ignored);
  EXPECT_EQ(joiner.expectedSequence(), 1u);
  joiner.take(packets[1]);
  EXPECT_EQ(joiner.take(packets[2]).bytes, message(12));
}

TEST(PellarReassembler, SequenceZeroRestartsAMessageInProgress) {
  PellarReassembler joiner(kHeader);
  const Packets packets = split(message(12));
  joiner.take(packets[0]);
  joiner.take(packets[1]);
  const std::vector<Byte> single{0x12, 0x03, 0x00, 0x55};
  const auto r = joiner.take(single);
  EXPECT_EQ(r.kind, Kind::Message);
  EXPECT_EQ(r.bytes, (std::vector<Byte>{0x12, 0x03, 0x55}));
  EXPECT_EQ(joiner.take(packets[2]).kind, Kind::Ignored);
}

TEST(PellarReassembler, ShortReportPassesThroughAndResets) {
  PellarReassembler joiner(kHeader);
  const Packets packets = split(message(12));
  joiner.take(packets[0]);
  const std::vector<Byte> shortReport{0x12, 0x03};
  const auto r = joiner.take(shortReport);
  EXPECT_EQ(r.kind, Kind::PassThrough);
  EXPECT_EQ(r.bytes, shortReport);
  EXPECT_FALSE(joiner.assembling());
  EXPECT_EQ(joiner.take(packets[1]).kind, Kind::Ignored);
}

TEST(PellarReassembler, FastDisconnectDropsThePartialMessage) {
  PellarReassembler joiner(kHeader);
  const Packets packets = split(message(12));
  joiner.take(packets[0]);
  joiner.reset();
  EXPECT_EQ(joiner.take(packets[1]).kind, Kind::Ignored);
  EXPECT_EQ(joiner.take(packets[2]).kind, Kind::Ignored);
}

}  // namespace
}  // namespace vurov
