// GUIDs, versions and named command-line arguments.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "CrossPlatform/travex/lib/core_cpp/Guid.h"
#include "CrossPlatform/travex/lib/core_cpp/GuidGeneratorApple.h"
#include "CrossPlatform/travex/lib/core_cpp/Version.h"

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
const Bytes kSample = {0x6f, 0x1c, 0x2a, 0x9e, 0x03, 0xb4, 0x4d, 0x51, 0x8e, 0x27, 0xc0, 0xff, 0x10, 0x5a, 0x77, 0xd2};

TEST(GuidText, ParsesTheWrittenBytesInOrder) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"6f1c2a9e-03b4-4d51-8e27-c0ff105a77d2", kSample},
      {"{6F1C2A9E-03B4-4D51-8E27-C0FF105A77D2}", kSample},
      {"6f1c2a9e03b44d518e27c0ff105a77d2", kSample},
      {"", {}},
      {"xyz", {0x00}},         // not hexadecimal: worth 0; the unpaired third is dropped
      {"a-b", {0xab}},         // a skipped character inside a pair
      {"1g", {0x10}},
      {"{}--", {}},
      {"abc", {0xab}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Guid(c.text).bytes(), c.bytes) << c.text;
    EXPECT_EQ(Guid(std::string(c.text)).bytes(), c.bytes) << c.text;
  }
}

TEST(GuidEquality, ComparesCountAndBytes) {
  const Bytes five = {1, 2, 3, 4, 5};
  EXPECT_NE(Guid(five), Guid(Bytes(five.begin(), five.begin() + 4)));
  EXPECT_EQ(Guid(five), Guid(five));
  EXPECT_EQ(Guid(), Guid(""));
  EXPECT_EQ(Guid(kSample.data()), Guid("6f1c2a9e-03b4-4d51-8e27-c0ff105a77d2"));
  EXPECT_NE(Guid(kSample.data()), Guid("6f1c2a9e-03b4-4d51-8e27-c0ff105a77d3"));
  EXPECT_EQ(Guid(kSample.data()).ToString(), "6f1c2a9e-03b4-4d51-8e27-c0ff105a77d2");
}

TEST(GuidGenerator, MakesDistinctVersionFourGuids) {
  GuidGeneratorApple generator;
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const Guid guid = generator.NewGuid();
    ASSERT_EQ(guid.bytes().size(), 16u);
    EXPECT_EQ(guid.bytes()[6] >> 4, 4);
    EXPECT_EQ(guid.bytes()[8] & 0xC0, 0x80);
    EXPECT_EQ(Guid(guid.ToString()), guid);
    seen.insert(guid.ToString());
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(VersionText, ParsesOneToFourRuns) {
  struct Case {
    const char* text;
    Version version;
  };
  const Case cases[] = {
      {"10.15", {10, 15, 0, 0}},     {"7", {7, 0, 0, 0}},           {"12.6.1", {12, 6, 1, 0}},
      {"1.2.3.4", {1, 2, 3, 4}},     {"1-2-3", {1, 2, 3, 0}},       {"1a2b3", {1, 2, 3, 0}},
      {"007.08", {7, 8, 0, 0}},      {"2147483647", {2147483647, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Version(c.text), c.version) << c.text;
}

TEST(VersionText, RejectsOtherForms) {
  for (const char* text : {"", "1.2.3.4.5", "1.", "v1.2", ".1", "1..2", " 1", "1.2 ", "1\n2", "1\r2"}) {
    try {
      Version version{std::string(text)};
      ADD_FAILURE() << "parsed " << text;
    } catch (const Version::parse_error& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Failed to parse '") + text + "'");
    }
  }
  EXPECT_THROW(Version("99999999999"), std::out_of_range);
  // A long text is read in one pass: 10,000 digits and a fifth run are refused at once.
  EXPECT_THROW(Version(std::string(10000, '7') + ".1.2.3.4"), Version::parse_error);
}

TEST(VersionEquality, AllFourParts) {
  EXPECT_EQ(Version(), Version(0, 0, 0, 0));
  EXPECT_NE(Version(1, 2, 3, 4), Version(1, 2, 3, 5));
  EXPECT_NE(Version(1, 2, 3, 4), Version(0, 2, 3, 4));
  EXPECT_EQ(Version(1, 2, 3, 4).ToString(), "1.2.3.4");
}

struct Recorded {
  std::string name;
  std::string value;
};

TEST(CommandLine, RecordsNamedArguments) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<Recorded> recorded;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {{"/usr/bin/corvane-agent", "--log_directory=/home/tester/logs"}, {{"log_directory", "/home/tester/logs"}}, {}},
      {{"agent", "--verbose"}, {{"verbose", ""}}, {"log_directory"}},
      {{"agent", "  --log-dir = C:\\x y.1 "}, {{"log-dir", "C:\\x y.1 "}}, {}},
      {{"--first=1", "--first=2"}, {{"first", "2"}}, {}},  // the program path may match too
      {{"agent"}, {}, {"agent"}},
      {{"agent", "--a=1", "--b"}, {{"a", "1"}, {"b", ""}}, {}},
  };
  for (const auto& c : cases) {
    CommandLineParser parser;
    parser.ProcessCommandLine(int(c.argv.size()), c.argv.data());
    for (const auto& r : c.recorded) {
      std::string value = "default";
      EXPECT_TRUE(parser.HasArg(r.name)) << r.name;
      EXPECT_TRUE(parser.GetArg(r.name, value)) << r.name;
      EXPECT_EQ(value, r.value) << r.name;
    }
    for (const auto& name : c.absent) {
      std::string value = "default";
      EXPECT_FALSE(parser.HasArg(name));
      EXPECT_FALSE(parser.GetArg(name, value));
      EXPECT_EQ(value, "default");
    }
  }
}

TEST(CommandLine, StopsAtAnArgumentOfAnotherForm) {
  struct Case {
    std::vector<const char*> argv;
    const char* failing;
  };
  const Case cases[] = {
      {{"agent", "--kept=1", "-log_directory=/tmp"}, "-log_directory=/tmp"},
      {{"agent", "--kept=1", "plain"}, "plain"},
      {{"agent", "--kept=1", "--name=semi;colon"}, "--name=semi;colon"},
      {{"agent", "--kept=1", "--=x"}, "--=x"},
  };
  for (const auto& c : cases) {
    CommandLineParser parser;
    try {
      parser.ProcessCommandLine(int(c.argv.size()), c.argv.data());
      ADD_FAILURE() << c.failing;
    } catch (const CommandLineParser::parse_error& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Failed to parse '") + c.failing + "'");
    }
    EXPECT_TRUE(parser.HasArg("kept"));
  }
}

TEST(CommandLine, TheProcessParserStartsEmpty) {
  std::string value = "default";
  EXPECT_FALSE(CommandLineParser::Instance().GetArg("log_directory", value));
  EXPECT_EQ(&CommandLineParser::Instance(), &CommandLineParser::Instance());
  EXPECT_EQ(value, "default");
  CommandLineParser parser;
  parser.ProcessCommandLine(0, nullptr);
  EXPECT_FALSE(parser.HasArg(""));
}

}  // namespace
}  // namespace corvane
