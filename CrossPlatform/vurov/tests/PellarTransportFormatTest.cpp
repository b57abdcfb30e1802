#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/PellarTransportFormat.h"

namespace vurov {
namespace {

using B = std::vector<Byte>;
const B kHeaderBytes{0xC1, 0xC2};

TEST(PellarTransportFormat, WriteReplacesTheDeviceIndexWithHeaderAndLength) {
  const B report{0x12, 0x03, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
  EXPECT_EQ(pellar::to_transport(report, kHeaderBytes, true),
            (B{0x12, 0xC1, 0xC2, 0x06, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(pellar::to_transport(report, {}, false), (B{0x12, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_FALSE(pellar::to_transport(B{0x12}, kHeaderBytes, true));
}

TEST(PellarTransportFormat, ReadConversions) {
  struct Case {
    B in;
    size_t header;
    bool length;
    std::optional<B> out;
  };
  const Case cases[] = {
      // filler after the announced bytes is cut off; header bytes are not compared
      {{0x99, 0xEE, 0xEE, 0x06, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0, 0, 0}, 2, true,
       B{0x12, 0xFF, 0x01, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}},
      // a length byte of 9 with 6 bytes after it pads three zeros
      {{0x99, 0xC1, 0xC2, 0x09, 1, 2, 3, 4, 5, 6}, 2, true, B{0x12, 0xFF, 1, 2, 3, 4, 5, 6, 0, 0, 0}},
      {{0x99, 0xC1, 0xC2}, 2, true, std::nullopt},
      {{0x99, 0xC1, 0xC2, 0x00}, 2, true, B{0x12, 0xFF}},
      {{0x99, 0x01, 0x02}, 0, false, B{0x12, 0xFF, 0x01, 0x02}},
      {{}, 0, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pellar::from_transport(c.in, c.header, c.length), c.out);
}

}  // namespace
}  // namespace vurov
