/*
 * Checks the XML and binary formats from both sides: values written and read back, and documents
 * put together by hand and given to the readers. Tests of what both formats share run once per
 * format through RoundTrip. The XML tests wrap a body with xmlDocument, and the binary ones lay
 * out objects, offsets and trailer with binaryFile, so each can break a single detail. Refused
 * input has to come back as an error with a message, including input built to nest or expand far
 * beyond its size.
 */
#include "Platform/plist/PropertyList.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace plist {
namespace {

// A view without a copy, so the string has to outlive it. A temporary lasts to the end of the full
// expression, long enough for the reader it is passed to there.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The body goes in without escaping, so that malformed markup reaches the reader unchanged.
std::string xmlDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// Wraps a string in exactly `depth` containers, dictionaries and arrays by turns: nested(1) is {k:
// bottom} and nested(2) is an array holding that.
Value nested(std::size_t depth) {
  Value v = "bottom";
  for (std::size_t i = 0; i < depth; ++i) v = (i % 2) ? Value(Array{v}) : Value::dict({{"k", v}});
  return v;
}

// Holds values at the edges of the encodings. The integers lie on both sides of one, two and four
// bytes and at the ends of both 64-bit ranges, and 300 elements are too many for a one-byte count.
// The dates are whole seconds because XML keeps no fractions. NaN is included, so the round trip
// passes only if Value's equality takes NaN as equal to itself.
Value everyKind() {
  return Value::dict({
      {"string", "plain"},
      {"unicode", "Grüße, 世界 🐦 \t\r\n <&> \"'"},
      {"empty string", ""},
      {"integers", Value::array({0, 1, -1, 255, 256, 65535, 65536, std::int64_t{1} << 32,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min(),
                                 std::uint64_t{1} << 63,
                                 std::numeric_limits<std::uint64_t>::max()})},
      {"reals", Value::array({0.0, 1.5, -2.25, 1e300, 5e-324, 0.1,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()})},
      {"booleans", Value::array({true, false})},
      {"data", Value(Data{0, 1, 2, 0xFF, 0xFE})},
      {"empty data", Value(Data{})},
      {"dates", Value::array({Date{0}, Date{-3187296000.0} /* 1900-01-01 */,
                              Date{3187209600.0} /* 2102-01-01 */, Date{-63113904000.0} /* 0001 */})},
      {"empty dict", Value(Dictionary{})},
      {"empty array", Value(Array{})},
      {"zebra", "keys keep their order"},
      {"apple", 1},
      {"nested", nested(100)},
      {"long array", Value(Array(300, Value("repeated")))},
  });
}

class RoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(RoundTrip, EveryKindComesBackEqualWithKeyOrder) {
  const Value original = everyKind();
  auto bytes = write(original, GetParam());
  ASSERT_TRUE(bytes) << bytes.error();
  // read() is not told the format, so its choice is tested along with the readers.
  auto back = read(std::span<const std::uint8_t>(*bytes));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, original) << back->describe();
  // Equality of dictionaries ignores the order of keys, so the order needs a comparison of its
  // own.
  EXPECT_EQ(back->asDict()->keys(), original.asDict()->keys());
  // Element 11 is the largest unsigned 64-bit number; read as signed it would be -1.
  EXPECT_TRUE(back->get("integers")->at(11)->isUnsignedInteger());
}

TEST_P(RoundTrip, NegativeZeroKeepsItsSign) {
  auto bytes = write(Value::array({-0.0}), GetParam());
  ASSERT_TRUE(bytes) << bytes.error();
  auto back = read(std::span<const std::uint8_t>(*bytes));
  ASSERT_TRUE(back) << back.error();
  // -0.0 == 0.0 holds, so a comparison would miss a lost sign.
  EXPECT_TRUE(std::signbit(*back->at(0)->asReal()));
}

TEST_P(RoundTrip, WritersRefuseWhatPropertyListsCannotHold) {
  struct Case {
    const char* name;
    Value value;
  };
  // A null is refused as the root and inside a container, and bad UTF-8 as a string and as a key,
  // since each pair may take a different way through a writer. In C3 28 the first byte announces a
  // continuation byte that 28 is not.
  const Case cases[] = {
      {"null root", Value()},
      {"null inside", Value::dict({{"k", Value()}})},
      {"invalid UTF-8 string", Value(std::string("\xC3\x28"))},
      {"invalid UTF-8 key", Value::dict({{std::string("\xFF"), 1}})},
      {"too deep", nested(kMaxDepth + 1)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(write(c.value, GetParam())) << c.name;
  }
  // Just under the limit the same shape must be written, so the refusal above comes from the depth
  // and not from how nested() builds its values.
  EXPECT_TRUE(write(nested(kMaxDepth - 1), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values(Format::Xml, Format::Binary),
                         [](const auto& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(PlistBinary, FractionalAndFarDatesAreExact) {
  // A binary date is a 64-bit floating-point count of seconds, so fractions survive. 1e11 seconds
  // are about 3170 years, which takes the last two dates far to both sides of 2001.
  const Value dates = Value::array({Date{-31535999.5}, Date{0.25}, Date{-1e11}, Date{1e11}});
  auto bytes = writeBinary(dates);
  ASSERT_TRUE(bytes);
  auto back = readBinary(*bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, dates);
}

TEST(PlistXml, DatesAreWrittenToTheWholeSecondRoundedDown) {
  // Rounding down takes -31622399.5 to -31622400, which is 366 days before 2001 and so the start
  // of 2000. Cutting towards zero would give one second past midnight. The positive 0.75 becomes 0
  // either way.
  auto xml = writeXml(Value::array({Date{-31622399.5} /* 2000-01-01T00:00:00.5 */, Date{0.75}}));
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<date>2000-01-01T00:00:00Z</date>"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<date>2001-01-01T00:00:00Z</date>"), std::string::npos) << *xml;
  // 1e12 seconds are more than 31000 years, past the four-digit years the text can hold.
  EXPECT_FALSE(writeXml(Value(Date{1e12})));
  EXPECT_FALSE(writeXml(Value(Date{std::numeric_limits<double>::infinity()})));
  EXPECT_FALSE(writeXml(Value("bell \x07")));
}

TEST(PlistXml, ReadsTheValueForms) {
  struct Case {
    const char* body;
    Value expected;
  };
  // Several rows pin down what is tolerated: 0x1F is 16 + 15 = 31, a real too large for a double
  // becomes infinity, and spaces around an integer are skipped while those in a string are kept.
  // AAEC gives the bytes 0, 1, 2 and /w== gives 255, across a line break. AAE without padding
  // carries 18 bits, enough for two bytes. A repeated key keeps the later value.
  const Case cases[] = {
      {"<integer>42</integer>", 42},
      {"<integer> -42 </integer>", -42},
      {"<integer>0x1F</integer>", 31},
      {"<integer>18446744073709551615</integer>", std::numeric_limits<std::uint64_t>::max()},
      {"<integer>-9223372036854775808</integer>", std::numeric_limits<std::int64_t>::min()},
      {"<real>1.5</real>", 1.5},
      {"<real>+2</real>", 2.0},
      {"<real>1e400</real>", std::numeric_limits<double>::infinity()},
      {"<real>-infinity</real>", -std::numeric_limits<double>::infinity()},
      {"<string>a &amp; b &lt;c&gt; &#x1F426;</string>", "a & b <c> \xF0\x9F\x90\xA6"},
      {"<string>   </string>", "   "},
      {"<string/>", ""},
      {"<string>a<!-- note -->b</string>", "ab"},
      {"<string><![CDATA[<raw>]]></string>", "<raw>"},
      {"<string>line&#13;</string>", "line\r"},
      {"<true/>", true},
      {"<false/>", false},
      {"<data>AAEC\n  /w==</data>", Value(Data{0, 1, 2, 0xFF})},
      {"<data>AAE</data>", Value(Data{0, 1})},
      {"<date>2001-01-01T00:00:00Z</date>", Date{0}},
      {"<date>1900-01-01T00:00:00Z</date>", Date{-3187296000.0}},
      {"<date>2001-01-02Z</date>", Date{86400}},
      {"<date>2001-01-01T00:00:01.5Z</date>", Date{1.5}},
      {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
       Value::dict({{"a", 2}})},
      {"<array><array/><dict/></array>", Value::array({Value(Array{}), Value(Dictionary{})})},
  };
  for (const Case& c : cases) {
    auto v = readXml(xmlDocument(c.body));
    ASSERT_TRUE(v) << c.body << ": " << v.error();
    EXPECT_EQ(*v, c.expected) << c.body << " gave " << v->describe();
  }
  // Kept out of the table so that the check asks for a NaN directly and does not rest on Value's
  // equality.
  auto nan = readXml(xmlDocument("<real>nan</real>"));
  ASSERT_TRUE(nan) << nan.error();
  EXPECT_TRUE(std::isnan(*nan->asReal()));
  // Documents in UTF-16 (with a byte-order mark) come out as UTF-8.
  std::string utf16 = "\xFF\xFE";
  // The mark FF FE announces the low byte first, so each character is followed by a zero byte. E9
  // is then U+00E9, which UTF-8 writes as C3 A9.
  for (char c : std::string("<plist><string>\xE9</string></plist>")) {  // U+00E9 fits one byte
    utf16 += c;
    utf16 += '\0';
  }
  auto wide = readXml(utf16);
  ASSERT_TRUE(wide) << wide.error();
  EXPECT_EQ(*wide, Value("\xC3\xA9"));
  // A bare value without the <plist> wrapper is read too.
  auto bare = readXml("<integer>7</integer>");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(*bare, Value(7));
}

TEST(PlistXml, RepeatedKeysInLargeDictionariesKeepTheirPlaceAndLastValue) {
  std::string body = "<dict>";
  // Forty different keys come first, so the two repeated ones below are met when the dictionary
  // already holds many entries.
  for (int i = 0; i < 40; ++i) {
    body += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
  }
  body += "<key>k3</key><string>late</string><key>k30</key><string>later</string></dict>";
  auto v = readXml(xmlDocument(body));
  ASSERT_TRUE(v) << v.error();
  // The repeated keys must not add entries: k3 stays fourth in order and takes the later value,
  // here even one of another kind.
  ASSERT_EQ(v->size(), 40u);
  EXPECT_EQ(v->asDict()->keys()[3], "k3");
  EXPECT_EQ(*v->get("k3"), Value("late"));
  EXPECT_EQ(*v->get("k30"), Value("later"));
  EXPECT_EQ(*v->get("k39"), Value(39));
}

TEST(PlistXml, RefusesMalformedInputWithAMessage) {
  // Many rows lie just past something valid: 18446744073709551616 is 2^64, -9223372036854775809 is
  // one below the signed range, and 2001 had no 29 February. A single base64 character carries six
  // bits, less than a byte. The last rows break the structure: no value, two values, and a
  // dictionary that is not closed before the plist ends.
  const char* bodies[] = {
      "<integer>12abc</integer>",
      "<integer></integer>",
      "<integer>18446744073709551616</integer>",
      "<integer>-9223372036854775809</integer>",
      "<integer>1.5</integer>",
      "<real>one</real>",
      "<real>1.5x</real>",
      "<real>+-1</real>",
      "<data>A*==</data>",
      "<data>A</data>",
      "<date>2001-13-01T00:00:00Z</date>",
      "<date>2001-02-29T00:00:00Z</date>",
      "<date>2001-01-01T00:00:00</date>",
      "<date>yesterday</date>",
      "<dict><key>a</key></dict>",
      "<dict><string>a</string><integer>1</integer></dict>",
      "<dict><key>a</key><integer>1</integer>text</dict>",
      "<array><integer>1</integer>text</array>",
      "<string><integer>1</integer></string>",
      "<true>x</true>",
      "<unknown/>",
      "<string>\xC3\x28</string>",
      "",
      "<integer>1</integer><integer>2</integer>",
      "<dict>",
  };
  for (const char* body : bodies) {
    auto v = readXml(xmlDocument(body));
    // The message is built only when the check fails, which is when v holds a value to describe.
    EXPECT_FALSE(v) << body << " read as " << v->describe();
    if (!v) {
      EXPECT_FALSE(v.error().empty());
    }
  }
  EXPECT_FALSE(readXml(""));
  EXPECT_FALSE(readXml("not xml at all"));
}

TEST(PlistXml, NestingDeeperThanTheLimitIsRefusedNotACrash) {
  auto deep = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "<array>";
    for (std::size_t i = 0; i < n; ++i) s += "</array>";
    return xmlDocument(s);
  };
  // Exactly kMaxDepth arrays are accepted and one more is not, which fixes the limit from both
  // sides.
  EXPECT_TRUE(readXml(deep(kMaxDepth)));
  auto tooDeep = readXml(deep(kMaxDepth + 1));
  ASSERT_FALSE(tooDeep);
  EXPECT_NE(tooDeep.error().find("nesting"), std::string::npos);
  // Without the limit, a reader that calls itself per level could use up the stack here.
  EXPECT_FALSE(readXml(deep(200000)));
}

// A binary property list built by hand: objects is the object area after the header.
std::string binaryFile(const std::string& objects, const std::vector<std::uint64_t>& offsets,
                       std::uint64_t top = 0, std::uint8_t refSize = 1) {
  // The magic takes eight bytes, so the first object is at offset 8, and all offsets callers pass
  // count from the start of the file.
  std::string out = std::string("bplist00") + objects;
  // Taken before the offsets are appended, so it is where their table starts; the trailer needs it
  // below.
  std::uint64_t table = out.size();
  for (std::uint64_t o : offsets) {
    // Offsets are stored in four bytes, highest first, which is what the 4 in the trailer states.
    for (int i = 3; i >= 0; --i) out += static_cast<char>((o >> (8 * i)) & 0xFF);
  }
  // The last 32 bytes of the format: byte 6 is the size of an offset, byte 7 the size of a
  // reference, and from 8, 16 and 24 on follow the object count, the top object and the start of
  // the offset table, each as eight bytes with the highest first.
  std::string trailer(32, '\0');
  trailer[6] = 4;
  trailer[7] = static_cast<char>(refSize);
  for (int i = 0; i < 8; ++i) {
    trailer[8 + i] = static_cast<char>((offsets.size() >> (56 - 8 * i)) & 0xFF);
    trailer[16 + i] = static_cast<char>((top >> (56 - 8 * i)) & 0xFF);
    trailer[24 + i] = static_cast<char>((table >> (56 - 8 * i)) & 0xFF);
  }
  return out + trailer;
}

TEST(PlistBinary, ReadsHandBuiltObjects) {
  struct Case {
    const char* name;
    std::string file;
    Value expected;
  };
  // Strings with a zero byte are given their length, since a plain literal would end at the first
  // one. In the UTF-16 row, 63 announces three units: 00E9, then D83D DC26, a surrogate pair for
  // U+1F426. In the shared row, D1 01 01 is a dictionary of one pair whose key and value are both
  // object 1, the string at 8 + 3 = 11. A null can be read although the writers refuse it.
  const Case cases[] = {
      {"one-byte integer", binaryFile("\x10\x2A", {8}), 42},
      {"8-byte negative integer", binaryFile(std::string("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 9), {8}), -2},
      {"16-byte unsigned", binaryFile(std::string("\x14") + std::string(8, '\0') + std::string(8, '\xFF'), {8}),
       std::numeric_limits<std::uint64_t>::max()},
      {"16-byte negative", binaryFile(std::string("\x14") + std::string(16, '\xFF'), {8}), -1},
      {"float", binaryFile(std::string("\x22\x3F\xC0\x00\x00", 5), {8}), 1.5},
      {"UTF-16 string", binaryFile(std::string("\x63\x00\xE9\xD8\x3D\xDC\x26", 7), {8}),
       "\xC3\xA9\xF0\x9F\x90\xA6"},
      {"shared key and value", binaryFile(std::string("\xD1\x01\x01\x51k", 5), {8, 11}),
       Value::dict({{"k", "k"}})},
      {"null", binaryFile(std::string("\x00", 1), {8}), Value()},
  };
  for (const Case& c : cases) {
    auto v = readBinary(bytesOf(c.file));
    ASSERT_TRUE(v) << c.name << ": " << v.error();
    EXPECT_EQ(*v, c.expected) << c.name << " gave " << v->describe();
  }
}

TEST(PlistBinary, RefusesMalformedInputWithAMessage) {
  struct Case {
    const char* name;
    std::string file;
  };
  // An array at offset 8 with one reference to object 1, and the integer 5 at offset 10. It is
  // valid with the offsets {8, 10}, so each row using it fails by its one change.
  const std::string okObjects("\xA1\x01\x10\x05", 4);
  std::string badTrailer = binaryFile(okObjects, {8, 10});
  // size() - 32 is where the trailer starts, and the number added is the place within it.
  badTrailer[badTrailer.size() - 32 + 6] = 0;  // offset size 0
  std::string hugeCount = binaryFile(okObjects, {8, 10});
  // This is the highest byte of the count. Times the four bytes of an offset, the count would
  // overflow 64 bits, so a check that multiplies first could be fooled by a small product.
  hugeCount[hugeCount.size() - 32 + 8] = 0x7F;  // object count beyond the table
  // In the self-referencing row, the array's only reference is 0, the array itself. In the string
  // longer than the file, the length field is filled with FF bytes, so adding it to an offset
  // could wrap around. The 128-bit row has a set bit in its upper half, which no 64-bit integer
  // can take.
  const Case cases[] = {
      {"empty", ""},
      {"header only", "bplist00"},
      {"wrong magic", "bplist01" + std::string(40, '\0')},
      {"bad trailer sizes", badTrailer},
      {"object count beyond the table", hugeCount},
      {"top object out of range", binaryFile(okObjects, {8, 10}, 2)},
      {"reference out of range", binaryFile(std::string("\xA1\x07\x10\x05", 4), {8, 10})},
      {"offset outside objects", binaryFile(okObjects, {8, 500})},
      {"truncated integer", binaryFile(std::string("\x13\x01", 2), {8})},
      {"integer wider than 16 bytes", binaryFile(std::string("\x15") + std::string(32, '\0'), {8})},
      {"128-bit beyond 64", binaryFile(std::string("\x14\x01") + std::string(15, '\0'), {8})},
      {"truncated string", binaryFile("\x5Fz", {8})},
      {"string longer than file", binaryFile(std::string("\x5F\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), {8})},
      {"non-ASCII in ASCII string", binaryFile("\x51\xE9", {8})},
      {"unpaired surrogate", binaryFile(std::string("\x61\xD8\x3D", 3), {8})},
      {"non-string key", binaryFile(std::string("\xD1\x01\x01\x10\x05", 5), {8, 11})},
      {"self-referencing array", binaryFile(std::string("\xA1\x00", 2), {8})},
      {"UID", binaryFile(std::string("\x80\x01", 2), {8})},
      {"set", binaryFile(std::string("\xC0", 1), {8})},
      {"unknown marker", binaryFile(std::string("\x70", 1), {8})},
      {"fill byte", binaryFile(std::string("\x0F", 1), {8})},
      {"bad real size", binaryFile(std::string("\x21\x00\x00", 3), {8})},
  };
  for (const Case& c : cases) {
    auto v = readBinary(bytesOf(c.file));
    EXPECT_FALSE(v) << c.name << " read as " << v->describe();
    if (!v) {
      EXPECT_FALSE(v.error().empty()) << c.name;
    }
  }
}

TEST(PlistBinary, SharedReferencesCannotExpandWithoutBound) {
  // Object i is an array holding object i+1 twice: 2^40 values from a few hundred bytes.
  const int levels = 40;
  std::string objects;
  std::vector<std::uint64_t> offsets;
  for (int i = 0; i < levels; ++i) {
    // Noted before the object's bytes are added, so it points at its marker; 8 is the length of
    // the magic.
    offsets.push_back(8 + objects.size());
    // A2 is an array of two, and both references name the next object. They fit in one byte
    // because there are at most 40.
    objects += '\xA2';
    objects += static_cast<char>(i + 1);
    objects += static_cast<char>(i + 1);
  }
  offsets.push_back(8 + objects.size());
  // The chain ends in an integer. The whole file is 8 + 122 + 164 + 32 = 326 bytes, and following
  // every reference would still give 2^40 copies of it.
  objects += "\x10\x01";
  auto v = readBinary(bytesOf(binaryFile(objects, offsets)));
  ASSERT_FALSE(v);
  EXPECT_NE(v.error().find("too many values"), std::string::npos) << v.error();
}

// An array holding `references` references to one ASCII string of `length` bytes.
std::string sharedStringFile(std::uint32_t length, std::uint16_t references) {
  // AF means that the count follows as an integer of its own, and 11 that this integer has two
  // bytes, enough for 60000 references.
  std::string objects = "\xAF\x11";
  objects += static_cast<char>(references >> 8);
  objects += static_cast<char>(references & 0xFF);
  // Each reference is one byte and names object 1, the string.
  objects += std::string(references, '\x01');
  // The array takes four bytes and its references, so with ten of them the string starts at 8 + 4
  // + 10 = 22.
  const std::uint64_t stringOffset = 8 + objects.size();
  // Again a length that follows, this time in four bytes, since 256 KiB does not fit in two.
  objects += "\x5F\x12";
  for (int i = 3; i >= 0; --i) objects += static_cast<char>((length >> (8 * i)) & 0xFF);
  objects += std::string(length, 'x');
  return binaryFile(objects, {8, stringOffset});
}

TEST(PlistBinary, SharedReferencesAreBoundedByWhatTheyExpandTo) {
  // Each reference becomes a copy: what the copies take, not how many values there are,
  // decides. A quarter-MiB string referenced 2000 times would take half a GiB.
  struct Case {
    std::uint32_t length;
    std::uint16_t references;
    bool accepted;
  } cases[] = {
      {256 * 1024, 2000, false},
      {256 * 1024, 10, true},
      {4, 60000, true},
  };
  // Ten copies of the long string come to 2.5 MiB and 60000 copies of the short one to 240000
  // bytes. Both are accepted, so neither long strings nor many references are refused by
  // themselves.
  for (const Case& c : cases) {
    auto v = readBinary(bytesOf(sharedStringFile(c.length, c.references)));
    ASSERT_EQ(static_cast<bool>(v), c.accepted) << c.length << " x " << c.references;
    if (v) {
      ASSERT_EQ(v->asArray()->size(), c.references);
      // Looks at the last element, which shows that the string was still expanded in full at the
      // end.
      EXPECT_EQ(v->asArray()->back(), Value(std::string(c.length, 'x')));
    } else {
      EXPECT_NE(v.error().find("too many values"), std::string::npos) << v.error();
    }
  }
}

TEST(PlistBinary, DeepChainIsRefusedNotACrash) {
  for (std::size_t depth : {kMaxDepth, kMaxDepth + 1, std::size_t{100000}}) {
    std::string objects;
    std::vector<std::uint64_t> offsets;
    // Makes depth - 1 arrays that each hold the next, and the empty array added after the loop is
    // the last, so the nesting is exactly `depth`.
    for (std::size_t i = 0; i + 1 < depth; ++i) {
      offsets.push_back(8 + objects.size());
      objects += '\xA1';
      // References take four bytes here, as the 4 passed to binaryFile says, because object
      // numbers up to 99999 do not fit in one or two.
      for (int b = 3; b >= 0; --b) objects += static_cast<char>(((i + 1) >> (8 * b)) & 0xFF);
    }
    offsets.push_back(8 + objects.size());
    objects += '\xA0';
    auto v = readBinary(bytesOf(binaryFile(objects, offsets, 0, 4)));
    // The deepest chain has to come back as an error too; following it without a limit could
    // exhaust the stack.
    EXPECT_EQ(static_cast<bool>(v), depth <= kMaxDepth) << depth;
  }
}

TEST(PlistBinary, WritesCompactIntegersAndSharesEqualScalars) {
  auto bytes = writeBinary(Value::array({"same", "same", 1, 1}));
  ASSERT_TRUE(bytes);
  // Array, "same", 1: three objects.
  const std::uint8_t* trailer = bytes->data() + bytes->size() - 32;
  // The lowest byte of the object count, enough for small numbers. Without sharing it would be 5:
  // the array and four elements.
  EXPECT_EQ(trailer[15], 3);
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");
}

TEST(PlistRead, PicksTheFormatFromTheFirstBytes) {
  auto bin = writeBinary(Value(5));
  ASSERT_TRUE(bin);
  EXPECT_EQ(*read(std::span<const std::uint8_t>(*bin)), Value(5));
  EXPECT_EQ(*read(std::string_view(xmlDocument("<integer>6</integer>"))), Value(6));
  // The magic alone selects the binary reader, which then finds no trailer. The result must be an
  // error, not an attempt to read the text as XML.
  EXPECT_FALSE(read(std::string_view("bplist00")));
}

}  // namespace
}  // namespace plist
