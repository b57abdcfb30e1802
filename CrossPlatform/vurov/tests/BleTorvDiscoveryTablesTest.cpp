/*
 * Feeds hand-built discovery reports to BleTorvDiscoveryTables and checks the records that come
 * out. Part 0 carries the address and ids, and the parts after it carry the name, matched to part
 * 0 by the counter. take() gives back nothing until the whole announced name is in, so the tests
 * feed part 0 first and look at the result of the last name part.
 */
#include <gtest/gtest.h>

#include <string>

#include "CrossPlatform/vurov/Source/BleTorvDiscoveryTables.h"

namespace vurov {
namespace {

using B = std::vector<Byte>;

// The body starts at byte 6, after a header that holds the counter low byte first. The report is
// always 20 bytes: a short body is padded with zeros, and one over 14 bytes would be cut.
receiver::DiscoveryPart part(bool recovery, uint16_t counter, Byte number, B body) {
  B r{0x11, 0xFF, static_cast<Byte>(recovery ? 0x52 : 0x4F), static_cast<Byte>(counter & 0xFF),
      static_cast<Byte>(counter >> 8), number};
  r.insert(r.end(), body.begin(), body.end());
  r.resize(20, 0);
  return receiver::DiscoveryPart{recovery, counter, number, r};
}

receiver::DiscoveryPart advertisement(uint16_t counter) {
  //                 proto type  pid lo hi  address (lsb first)            A     B     auth
  return part(false, counter, 0, {0x04, 0x82, 0x2B, 0x40, 1, 2, 3, 4, 5, 0xA6, 0x11, 0x22, 0x03});
}

// Part 1 alone starts with the length of the whole name. Leaving announced at -1 takes the length
// of text; a larger number announces characters that a later part brings.
receiver::DiscoveryPart name_part(uint16_t counter, Byte number, const std::string& text, int announced = -1) {
  B body;
  if (number == 1) body.push_back(static_cast<Byte>(announced < 0 ? text.size() : announced));
  body.insert(body.end(), text.begin(), text.end());
  return part(false, counter, number, body);
}

TEST(BleTorvDiscoveryTables, AdvertisementWithAShortName) {
  BleTorvDiscoveryTables tables;
  EXPECT_FALSE(tables.take(advertisement(5)));
  const auto done = tables.take(name_part(5, 1, "Mouse"));
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->advertise);
  const auto& d = done->record;
  EXPECT_EQ(d.name, "Mouse");
  EXPECT_EQ(d.address, "a6:05:04:03:02:01");
  EXPECT_EQ(d.productId, 0x402B);
  EXPECT_EQ(d.deviceType, 2);
  EXPECT_EQ(d.protocolType, 4);
  EXPECT_EQ(d.valueA, 0x11);
  EXPECT_EQ(d.valueB, 0x22);
  EXPECT_EQ(d.authenticationMethod, 3);
  EXPECT_EQ(tables.completedCount(), 1u);
  EXPECT_EQ(tables.pendingCount(), 0u);
  // The first call takes the completed record out, so the second finds nothing.
  EXPECT_TRUE(tables.takePaired("a6:05:04:03:02:01"));
  EXPECT_FALSE(tables.takePaired("a6:05:04:03:02:01"));
}

TEST(BleTorvDiscoveryTables, TwentyCharacterNameNeedsTwoParts) {
  BleTorvDiscoveryTables tables;
  tables.take(advertisement(5));
  // After the length byte, part 1 has room for 13 characters. Of the 20 announced, 7 are left for
  // part 2.
  EXPECT_FALSE(tables.take(name_part(5, 1, "ABCDEFGHIJKLM", 20)));
  const auto done = tables.take(name_part(5, 2, "NOPQRST"));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->record.name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(BleTorvDiscoveryTables, NamesAreTrimmedUnlessAllSpaces) {
  BleTorvDiscoveryTables tables;
  tables.take(advertisement(1));
  EXPECT_EQ(tables.take(name_part(1, 1, "  Keys  "))->record.name, "Keys");
  tables.take(advertisement(2));
  EXPECT_EQ(tables.take(name_part(2, 1, "   "))->record.name, "   ");
}

TEST(BleTorvDiscoveryTables, StatusEmptiesBothTablesAndUnknownCountersAreIgnored) {
  BleTorvDiscoveryTables tables;
  // The advertisement was waiting for its name; clear() drops it, so the name part with the same
  // counter completes nothing.
  tables.take(advertisement(5));
  tables.clear();
  EXPECT_FALSE(tables.take(name_part(5, 1, "Mouse")));
  EXPECT_FALSE(tables.take(name_part(9, 2, "Mouse")));
}

// This layout has no device type byte, so the product id follows the protocol directly. The
// product id is low byte first (2B 40 gives 0x402B), but the word is high byte first (01 02 03 04
// gives 0x01020304).
TEST(BleTorvDiscoveryTables, RecoveryRecord) {
  BleTorvDiscoveryTables tables;
  //                        proto pid lo hi  address                     A     word
  tables.take(part(true, 7, 0, {0x04, 0x2B, 0x40, 1, 2, 3, 4, 5, 6, 0x33, 0x01, 0x02, 0x03, 0x04}));
  B body{3, 'K', 'b', 'd'};
  const auto done = tables.take(part(true, 7, 1, body));
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->advertise);
  EXPECT_TRUE(done->record.recovery);
  EXPECT_EQ(done->record.recoveryWord, 0x01020304u);
  EXPECT_EQ(done->record.valueA, 0x33);
  EXPECT_EQ(done->record.productId, 0x402B);
  EXPECT_EQ(done->record.address, "06:05:04:03:02:01");
  EXPECT_EQ(done->record.name, "Kbd");
}

}  // namespace
}  // namespace vurov
