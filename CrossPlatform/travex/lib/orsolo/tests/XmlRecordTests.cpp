#include <gtest/gtest.h>

#include "CrossPlatform/travex/lib/orsolo/src/XmlRecord.h"
#include "Platform/net/Exception.h"

namespace corvane::orsolo {
namespace {

TEST(XmlRecordTest, PercentEncodesEveryByteButLettersAndDigits) {
  EXPECT_EQ(XmlRecord::PercentEncode("a.b"), "a%2Eb");
  EXPECT_EQ(XmlRecord::PercentEncode("Az09 \"<&>%\xC3\xA9"), "Az09%20%22%3C%26%3E%25%C3%A9");
  EXPECT_EQ(XmlRecord::PercentEncode(""), "");
  EXPECT_EQ(XmlRecord::PercentEncode(std::string("\0", 1)), "%00");
}

TEST(XmlRecordTest, PercentDecodesAndRefusesCutEscapes) {
  const struct {
    const char* text;
    std::optional<std::string> decoded;
  } cases[] = {
      {"a%2Eb", "a.b"},
      {"a%2eb", "a.b"},
      {"plain", "plain"},
      {"%C3%A9", "\xC3\xA9"},
      {"%", std::nullopt},
      {"%2", std::nullopt},
      {"a%G0", std::nullopt},
      {"a%0G", std::nullopt},
      {"100%", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlRecord::PercentDecode(c.text), c.decoded) << c.text;
}

TEST(XmlRecordTest, FormatsElementsWithTwoSpacesPerLevel) {
  XmlRecord::Element root{"Exception", {{"ErrorCode", "1"}, {"Message", "m"}}, {{"Location", {{"Line", "3"}}, {}}}};
  EXPECT_EQ(XmlRecord::Format(root),
            "<Exception ErrorCode = \"1\" Message = \"m\">\n  <Location Line = \"3\"/>\n</Exception>\n");
  EXPECT_EQ(XmlRecord::Format(root.children[0], 2), "    <Location Line = \"3\"/>\n");
}

TEST(XmlRecordTest, ParsesWhatItFormatsAndRefusesTheRest) {
  std::string text = XmlRecord::Format({"Entry", {{"Name", "x"}, {"Size", "12"}}, {}});
  XmlRecord::Element entry = XmlRecord::Parse(text, "Entry");
  EXPECT_EQ(XmlRecord::Attribute(entry, text, "Name"), "x");
  EXPECT_EQ(XmlRecord::UnsignedAttribute(entry, text, "Size"), 12u);
  EXPECT_THROW(XmlRecord::Attribute(entry, text, "Mode"), net::Exception);
  EXPECT_THROW(XmlRecord::SignedAttribute(entry, text, "Name"), net::Exception);
  for (const char* bad : {"", "<Entry", "<Entry Name = \"x\">", "<Other/>", "<Entry Name = x/>"}) {
    EXPECT_THROW(XmlRecord::Parse(bad, "Entry"), net::Exception) << bad;
  }
}

// A refused text is said after why it was refused, cut to a bound: a record of megabytes
// and a short one alike put the fault on the line after the first, where a log that cuts
// long lines keeps it.
TEST(XmlRecordTest, ARefusalNamesTheFaultBeforeTheCutText) {
  const std::string huge = "<Entry Name = \"" + std::string(3 * 1024 * 1024, 'x') + "\"/>";
  const struct {
    std::string text;
    const char* fault;
    std::string quoted;
  } cases[] = {
      {huge, "the root is not Exception",
       huge.substr(0, XmlRecord::kQuotedTextLimit) + "... (" + std::to_string(huge.size()) + " bytes)"},
      {"<Entry/>", "the root is not Exception", "<Entry/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      XmlRecord::Parse(c.text, "Exception");
      ADD_FAILURE() << "parsed";
    } catch (const net::Exception& e) {
      EXPECT_EQ(e.GetMessage(), std::string("Unable to parse:\n") + c.fault + "\n" + c.quoted);
    }
  }
}

// What the text shows of its attributes before it is parsed is only a bound of what the tree
// holds: "="s in text or values count, and a "<" within a value splits an element's count,
// which the walk of the tree then counts exactly.
TEST(XmlRecordTest, AttributesAreCountedInTheTextAndAgainInTheTree) {
  auto attributes = [](size_t count, const std::string& first) {
    std::string text = "<Entry Name = \"" + first + "\"";
    for (size_t i = 1; i < count; ++i) text += " A" + std::to_string(i) + " = \"1\"";
    return text + "/>";
  };
  const std::string perElement = "an element of the record carries more than 64 attributes";
  const struct {
    std::string text;
    const char* fault;  // null: parses
  } cases[] = {
      {attributes(64, "x"), nullptr},
      {attributes(65, "x"), perElement.c_str()},
      // 65 attributes whose "="s stand on either side of a "<" in the first value.
      {attributes(65, "a<b"), perElement.c_str()},
      // Text between elements is no attribute, however many "=" it holds, within the bound.
      {"<Entry Name = \"x\">" + std::string(63, '=') + "</Entry>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      XmlRecord::Element entry = XmlRecord::Parse(c.text, "Entry");
      EXPECT_EQ(c.fault, nullptr);
      EXPECT_FALSE(entry.attributes.empty());
    } catch (const net::Exception& e) {
      ASSERT_NE(c.fault, nullptr) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find(c.fault), std::string::npos) << e.GetMessage();
    }
  }
}

}  // namespace
}  // namespace corvane::orsolo
