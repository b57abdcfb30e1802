/*
 * Feeds HID report descriptors, as raw bytes, to parseReportDescriptor and checks the summary it
 * returns: the usages of the top-level collections, the report ids and the largest report sizes in
 * bytes. A size includes the report id byte when the descriptor numbers its reports. Malformed
 * input must give no summary but a reason.
 */
#include <gtest/gtest.h>

#include "DescriptorFixtures.h"
#include "Platform/hid/ReportDescriptor.h"

namespace hid {
namespace {

TEST(ReportDescriptor, ReceiverVendorCollectionsGiveThreePairsAndNumberedSizes) {
  auto d = fixtures::receiverVendorCollections();
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->topLevelUsages,
            (std::vector<UsagePair>{{0xFF00, 1}, {0xFF00, 2}, {0xFF00, 4}}));
  EXPECT_EQ(s->reportIds, (std::vector<uint8_t>{0x10, 0x11, 0x12}));
  // The report id byte counts: 63 payload bytes + 1.
  EXPECT_EQ(s->maxInputReportSize, 64u);
  EXPECT_EQ(s->maxOutputReportSize, 64u);
  EXPECT_EQ(s->maxFeatureReportSize, 0u);
}

TEST(ReportDescriptor, BleMaskCollectionKeepsItsUsageAsTheMask) {
  auto d = fixtures::bleMaskCollection();
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->topLevelUsages, (std::vector<UsagePair>{{0xFF43, 0x0602}}));
  EXPECT_EQ(s->reportIds, (std::vector<uint8_t>{0x11}));
  EXPECT_EQ(s->maxInputReportSize, 20u);
  EXPECT_EQ(s->maxOutputReportSize, 20u);
}

TEST(ReportDescriptor, UnnumberedDescriptorCountsNoReportIdByte) {
  auto d = fixtures::unnumberedMouse();
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  // Without report ids the input size below is the payload alone, 3 bytes.
  EXPECT_FALSE(s->numbered());
  // The nested physical collection is not a top-level one.
  EXPECT_EQ(s->topLevelUsages, (std::vector<UsagePair>{{0x0001, 0x0002}}));
  EXPECT_EQ(s->maxInputReportSize, 3u);
  EXPECT_EQ(s->maxOutputReportSize, 0u);
}

TEST(ReportDescriptor, ExtendedUsageCarriesItsOwnPage) {
  const std::vector<uint8_t> d = {
      0x05, 0x01,                    // Usage Page (Generic Desktop)
      0x0B, 0x01, 0x00, 0x00, 0xFF,  // Usage (0xFF00:0001), four bytes
      0xA1, 0x01, 0xC0,
  };
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  // The four data bytes are little-endian, 0xFF000001: the upper half is the page and the lower
  // half the usage. That page wins over the Generic Desktop page set before it.
  EXPECT_EQ(s->topLevelUsages, (std::vector<UsagePair>{{0xFF00, 1}}));
}

TEST(ReportDescriptor, PushAndPopRestoreTheReportSizeAndLongItemsAreSkipped) {
  const std::vector<uint8_t> d = {
      0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01,
      0x85, 0x11, 0x75, 0x08, 0x95, 0x13,
      0xA4,                          // Push
      0x75, 0x10, 0x95, 0x40,        // Report Size 16, Count 64
      0xB4,                          // Pop: back to 8 x 19
      0xFE, 0x02, 0x77, 0xAA, 0xBB,  // a long item of two data bytes
      0x81, 0x00, 0xC0,
  };
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  // 19 fields of 8 bits are 19 bytes, plus the report id makes 20. Had Pop not restored the sizes,
  // 64 fields of 16 bits would give 129.
  EXPECT_EQ(s->maxInputReportSize, 20u);
}

TEST(ReportDescriptor, FieldsOfOneReportAddUpAcrossCollections) {
  std::vector<uint8_t> d = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x10, 0x75, 0x08, 0x95, 0x03, 0x81, 0x00, 0xC0,
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x10, 0x75, 0x08, 0x95, 0x03, 0x81, 0x00, 0xC0,
  };
  auto s = parseReportDescriptor(d);
  ASSERT_TRUE(s);
  // Both collections add 3 bytes to report 0x10, and its id byte counts once: 3 + 3 + 1 = 7.
  EXPECT_EQ(s->maxInputReportSize, 7u);
  // Equal usages are not merged: two collections give two entries.
  EXPECT_EQ(s->topLevelUsages.size(), 2u);
}

TEST(ReportDescriptor, MalformedDescriptorsAreRejectedWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> deep;
  for (int i = 0; i < 65; ++i) deep.insert(deep.end(), {0xA1, 0x00});
  std::vector<uint8_t> pushes;
  // Saved global states are limited too: 33 Push items in a row must already be too many.
  for (int i = 0; i < 33; ++i) pushes.push_back(0xA4);
  // The items are cut or sized to break one rule: 0x06 announces two data bytes and gets one, 0x86
  // carries the id 0x0100, which is 256, and the last row asks for 65535 fields of 32 bits, 262140
  // bytes.
  const std::vector<Case> cases = {
      {"truncated short item", {0x06, 0x00}},
      {"truncated long item", {0xFE, 0x05, 0x00, 0x01}},
      {"end collection without collection", {0xC0}},
      {"unclosed collection", {0x09, 0x01, 0xA1, 0x01}},
      {"report id 0", {0x85, 0x00}},
      {"report id over 255", {0x86, 0x00, 0x01}},
      {"pop without push", {0xB4}},
      {"nested too deep", deep},
      {"global stack overflow", pushes},
      {"report too large", {0x75, 0x20, 0x97, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x00}},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so a reason left by an earlier case cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parseReportDescriptor(c.bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(ReportDescriptor, EmptyDescriptorHasNothing) {
  // No bytes at all is a valid descriptor with an empty summary, unlike the malformed ones above.
  auto s = parseReportDescriptor({});
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->topLevelUsages.empty());
  EXPECT_EQ(s->maxInputReportSize, 0u);
}

}  // namespace
}  // namespace hid
