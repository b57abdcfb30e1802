#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Mac/Common/FoundationAdditions/ASCIIString.h"
#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/FoundationAdditions/NSNumber+CORVAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

namespace {

using corv::Bytes;

TEST(NumberText, DecimalTextOfEveryWidth) {
  EXPECT_EQ(VoZAdditions::stringWithInt(-42), "-42");
  EXPECT_EQ(VoZAdditions::stringWithInt32(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(VoZAdditions::stringWithUnsignedInt(4294967295u), "4294967295");
  EXPECT_EQ(VoZAdditions::stringWithLongLong(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(VoZAdditions::stringWithUInt64(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(VoZAdditions::stringWithUnsignedLong(1234567), "1234567");
}

TEST(NumberText, WholeDecimalTextReadsAsNumber) {
  struct Case {
    const char* text;
    std::int64_t asLongLong;
    std::uint64_t asUnsignedLongLong;
    std::uint32_t asUnsignedInt;
  };
  const Case cases[] = {
      {"42", 42, 42, 42},
      {"  -17 ", -17, 0, 0},
      {"+8", 8, 8, 8},
      {"12.99", 12, 12, 12},  // the fraction is dropped
      {".5", 0, 0, 0},
      {"12abc", 0, 0, 0},  // no number as a whole
      {"", 0, 0, 0},
      {"-", 0, 0, 0},
      {"4294967296", 4294967296, 4294967296u, 4294967295u},  // saturates to the type
      {"99999999999999999999", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
       4294967295u},
      {"-99999999999999999999", std::numeric_limits<std::int64_t>::min(), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VoZAdditions::longLongValue(c.text), c.asLongLong);
    EXPECT_EQ(VoZAdditions::int64Value(c.text), c.asLongLong);
    EXPECT_EQ(VoZAdditions::longValue(c.text), c.asLongLong);
    EXPECT_EQ(VoZAdditions::unsignedLongLongValue(c.text), c.asUnsignedLongLong);
    EXPECT_EQ(VoZAdditions::uint64Value(c.text), c.asUnsignedLongLong);
    EXPECT_EQ(VoZAdditions::unsignedIntValue(c.text), c.asUnsignedInt);
    EXPECT_EQ(VoZAdditions::uint32Value(c.text), c.asUnsignedInt);
  }
}

TEST(NumberText, Int32ValueReadsLeadingIntegerSaturated) {
  EXPECT_EQ(VoZAdditions::int32Value("  -12xyz"), -12);
  EXPECT_EQ(VoZAdditions::int32Value("99999999999"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(VoZAdditions::int32Value("-99999999999"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(VoZAdditions::int32Value("abc"), 0);
}

TEST(NumberText, IntegerValueFromHexString) {
  EXPECT_EQ(VoZAdditions::integerValueFromHexString("0x1F"), 31u);
  EXPECT_EQ(VoZAdditions::integerValueFromHexString("1F"), 31u);
  EXPECT_EQ(VoZAdditions::integerValueFromHexString("zz"), 0u);
  EXPECT_EQ(VoZAdditions::integerValueFromHexString("0x1f4"), 500u);
  EXPECT_EQ(VoZAdditions::integerValueFromHexString(" 0X1f"), 31u);
  EXPECT_EQ(VoZAdditions::integerValueFromHexString("123456789ab"), 0xFFFFFFFFu);
}

TEST(NumberText, BinaryCodedDecimal) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0x0123, "123"}, {0x1203, "1203"}, {0x010000, "10000"}, {0xA5, "5"}, {0, "0"}, {0x9900000000000001, "9900000000000001"},
  };
  for (const auto& [bcd, text] : cases) EXPECT_EQ(VoZAdditions::stringWithBCDInt(bcd), text) << std::hex << bcd;
}

TEST(NumberText, CaseInsensitiveTests) {
  EXPECT_TRUE(VoZAdditions::hasPrefixCaseInsensitive("Adobe Photoshop", "ADOBE"));
  EXPECT_FALSE(VoZAdditions::hasPrefixCaseInsensitive("Ado", "ADOBE"));
  EXPECT_TRUE(VoZAdditions::containsStringCaseInsensitive("Adobe Photoshop", "PHOTO"));
  EXPECT_FALSE(VoZAdditions::containsString("Adobe Photoshop", "PHOTO"));
  EXPECT_TRUE(VoZAdditions::isEqualToStringCaseInsensitive("Hello", "hELLO"));
  EXPECT_FALSE(VoZAdditions::isEqualToStringCaseInsensitive("Hello", "Hell"));
}

TEST(NumberText, EmojiFromCodePointText) {
  EXPECT_EQ(Emoji::emojiCodepointsToEmojiString("1F600"), std::optional<std::string>("\xF0\x9F\x98\x80"));
  EXPECT_EQ(Emoji::emojiCodepointsToEmojiString("0x41"), std::optional<std::string>("A"));
  EXPECT_EQ(Emoji::emojiCodepointsToEmojiString("D800"), std::nullopt);
  EXPECT_EQ(Emoji::emojiCodepointsToEmojiString("110000"), std::nullopt);
}

TEST(HexNumber, OptionsShapeTheText) {
  EXPECT_EQ(CORVAdditions::hexValue(26), "1a");
  EXPECT_EQ(CORVAdditions::hexValueX(26), "0x1a");
  EXPECT_EQ(CORVAdditions::hex16Value(26), "001a");
  EXPECT_EQ(CORVAdditions::hex32Value(26), "0000001a");
  EXPECT_EQ(CORVAdditions::hex16ValueX(26), "0x001a");
  EXPECT_EQ(CORVAdditions::hex32ValueX(26), "0x0000001a");
  EXPECT_EQ(CORVAdditions::hexValueWithOptions(255, 7), "0XFF");
  EXPECT_EQ(CORVAdditions::hexValueWithOptions(255, 3), "0xFF");
  EXPECT_EQ(CORVAdditions::hexValueX(4294967297ull), "0x1");  // low 32 bits
}

TEST(HexNumber, NumberWithHex) {
  EXPECT_EQ(CORVAdditions::numberWithHex("0x1a"), std::optional<std::uint64_t>(26));
  EXPECT_EQ(CORVAdditions::numberWithHex("  ffffffffffffffff"), std::optional<std::uint64_t>(UINT64_MAX));
  EXPECT_EQ(CORVAdditions::numberWithHex(""), std::nullopt);
  EXPECT_EQ(CORVAdditions::numberWithHex("xyz"), std::nullopt);
}

TEST(HexData, DataWithHexadecimal) {
  EXPECT_EQ(VoZAdditions::dataWithHexadecimal(" 0aBc"), (Bytes{0x0A, 0xBC}));
  EXPECT_EQ(VoZAdditions::dataWithHexadecimal("abc"), (Bytes{0x0A, 0xBC}));
  EXPECT_EQ(VoZAdditions::dataWithHexadecimal("a-1b"), (Bytes{0xA0, 0x1B}));
  EXPECT_EQ(VoZAdditions::dataWithHexadecimal("<>"), Bytes{});
  EXPECT_EQ(VoZAdditions::reverseBytes(Bytes{1, 2, 3}), (Bytes{3, 2, 1}));
}

TEST(ASCIIStringView, ShowsPrintableBytesAndDotsForTheRest) {
  corv::ASCIIString text(Bytes{0x41, 0x00, 0x09, 0xFF, 0x0A, 0xA0});
  EXPECT_EQ(text.length(), 6u);
  EXPECT_EQ(text.characterAtIndex(0), u'A');
  EXPECT_EQ(text.characterAtIndex(1), u'.');
  EXPECT_EQ(text.characterAtIndex(2), u'\t');
  EXPECT_EQ(text.characterAtIndex(3), u'.');
  EXPECT_EQ(text.getCharactersRange({4, 2}), std::u16string(u"\n\u00A0"));
  EXPECT_EQ(corv::ASCIIString().length(), 0u);
}

TEST(ASCIIStringView, RangeBeyondTheEndThrowsWithPlatformText) {
  corv::ASCIIString text(Bytes{0x41, 0x42});
  try {
    text.getCharactersRange({1, 2});
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "*** -[ASCIIString getCharacters:range:]: Range {1, 2} is out of bounds");
  }
  EXPECT_THROW(text.characterAtIndex(2), std::out_of_range);
  EXPECT_THROW(text.getCharactersRange({SIZE_MAX, 2}), std::out_of_range);
}

}  // namespace
