// The updater's command line into its request, and the exit-code sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvMgrUpdater/CommandLineParser.h"

namespace {

using purvek::RequestInfo;
using purvek::ResultCodeSet;
using updater::CommandLineParser;

// Runs a whole command line through the reader and returns the request even when the reading
// stopped early, so a test can look at the fields filled up to that point. The reader's own
// verdict goes to complete, and only when a pointer is passed.
RequestInfo parse(std::vector<std::string> arguments, bool developer = false, bool* complete = nullptr) {
  arguments.insert(arguments.begin(), "CorvMgrUpdater");
  std::vector<const char*> argv;
  // The pointers borrow from the strings in arguments, so this loop has to follow the insert
  // above, which may move those strings. The vector is a by-value parameter and stays alive until
  // the reading is done.
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  updater::option::CommandLineStream stream(static_cast<int>(argv.size()), argv.data());
  RequestInfo request;
  const bool read = updater::option::deserialize(stream, request, CommandLineParser(developer));
  if (complete) *complete = read;
  return request;
}

TEST(UpdaterCommandLine, EveryOptionOfTheAgentFillsItsField) {
  bool complete = false;
  const RequestInfo request =
      parse({"/appName", "Corv Mgr", "/appVersion", "2.4", "/brand", "Corvane", "/bu", "Peripherals", "/cancel", "2",
             "/check", "0", "/contextId", "17", "/copyDirectory", "/home/u/Updates", "/download", "1", "/execute", "0",
             "/failure", ">3", "/messageId", "2", "/osBit", "64", "/osFlag", "12.6", "/prodExt", "zip", "/prodName",
             "Vexa", "/prodVersion", "1.2", "/skipElevated", "1", "/success", "0..1", "/uid", "", "/queryString", "a=b",
             "/queryString", "c=d", "/overwrite", "1", "/window", "18446744073709551615"},
            false, &complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(request.applicationName, "Corv Mgr");
  EXPECT_EQ(request.applicationVersion, "2.4");
  EXPECT_EQ(request.brand, "Corvane");
  EXPECT_EQ(request.businessUnit, "Peripherals");
  // The three code options use three notations: a bare number is equality, ">3" is everything
  // above 3, and "0..1" is a range built from its two ends.
  EXPECT_EQ(request.cancelCodes, ResultCodeSet(ResultCodeSet::kEqual, 2));
  EXPECT_FALSE(request.check);
  EXPECT_EQ(request.contextId, 17u);
  EXPECT_EQ(request.copyDirectory, "/home/u/Updates");
  EXPECT_TRUE(request.download);
  EXPECT_FALSE(request.execute);
  EXPECT_EQ(request.failureCodes, ResultCodeSet(ResultCodeSet::kGreater, 3));
  EXPECT_EQ(request.messageId, 2u);
  EXPECT_EQ(request.osBit, "64");
  EXPECT_EQ(request.osFlag, "12.6");
  EXPECT_EQ(request.productExtension, "zip");
  EXPECT_EQ(request.productName, "Vexa");
  EXPECT_EQ(request.productVersion, "1.2");
  EXPECT_TRUE(request.skipElevated);
  EXPECT_EQ(request.successCodes, ResultCodeSet(0, 1));
  EXPECT_EQ(request.userId, "");
  // A repeated option adds to the list in the order given, while a last-one-wins reading would
  // leave just "c=d".
  EXPECT_EQ(request.queryStrings, (std::vector<std::string>{"a=b", "c=d"}));
  EXPECT_TRUE(request.overwrite);
  // This is 2^64 - 1, the highest value an unsigned 64-bit field holds. A signed or narrower
  // conversion would not give it back.
  EXPECT_EQ(request.window, 18446744073709551615ull);
}

TEST(UpdaterCommandLine, ARefusedPairStopsTheReadingAndKeepsWhatCameBefore) {
  struct Case {
    // Every row opens with "/brand Corvane", so index 2 is the name of the pair under test, which
    // the trace below prints. Rows need at least three entries.
    std::vector<std::string> arguments;
    bool developer;
    // Expected fields. The brand comes before the tested pair and must survive; the business unit
    // comes after it, so an empty one shows that the reading stopped there.
    std::string brand, businessUnit, serverHost, publicKey;
    bool complete;
  };
  // With "/color red" the brand is kept, "/bu" is never reached and the reading reports false. The
  // server host and key options are refused in the same way unless developer is true, and "/BU"
  // shows that names are compared with their case.
  const std::vector<Case> cases{
      {{"/brand", "Corvane", "/color", "red", "/bu", "Peripherals"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/serverHost", "https://evil.example", "/bu", "P"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/publicKey", "/tmp/k.pem", "/bu", "P"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/serverHost", "https://dev.example", "/bu", "P"}, true, "Corvane", "P",
       "https://dev.example", "", true},
      {{"/brand", "Corvane", "/publicKey", "/k.pem"}, true, "Corvane", "", "", "/k.pem", true},
      {{"/brand", "Corvane", "/contextId", "x1", "/bu", "P"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/success", "", "/bu", "P"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/success", "abc", "/bu", "P"}, false, "Corvane", "", "", "", false},
      {{"/brand", "Corvane", "/BU", "P"}, false, "Corvane", "", "", "", false},
      // A name without its value is dropped.
      {{"/brand", "Corvane", "/bu"}, false, "Corvane", "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[2]);
    // Starts as the opposite of the expected value, so a parse that never writes its verdict fails
    // the test.
    bool complete = !c.complete;
    const RequestInfo request = parse(c.arguments, c.developer, &complete);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(request.brand, c.brand);
    EXPECT_EQ(request.businessUnit, c.businessUnit);
    EXPECT_EQ(request.serverHost, c.serverHost);
    EXPECT_EQ(request.publicKeyPath, c.publicKey);
  }
}

TEST(UpdaterCommandLine, FlagsAreOnOnlyForOneAndNumbersReadTheirLeadingDigits) {
  struct Case {
    std::string value;
    bool on;
  };
  // The whole value must be "1". The row "11" rules out a test of the first character, and "2"
  // rules out a test for any number but zero.
  for (const Case& c : std::vector<Case>{{"1", true}, {"0", false}, {"2", false}, {"true", false}, {"", false},
                                         {"11", false}}) {
    EXPECT_EQ(parse({"/execute", c.value}).execute, c.on) << c.value;
    EXPECT_EQ(parse({"/check", c.value}).check, c.on) << c.value;
  }
  EXPECT_FALSE(parse({"/download", "0"}).download);
  // Digits are read up to the first other character, so "42abc" gives 42. At least one leading
  // digit is needed: "x1" for this option is refused in the test above.
  EXPECT_EQ(parse({"/contextId", "42abc"}).contextId, 42u);
  EXPECT_EQ(parse({"/messageId", "3"}).messageId, 3u);
}

TEST(UpdaterCommandLine, ResultCodeSetValuesAndWhichCodesBelong) {
  struct Case {
    std::string value;
    std::vector<int> in, out;
  };
  // The bounds of ">" and "<" are exclusive, so 3 is outside ">3" and 0 is outside "<0". Both ends
  // of a range belong to it: "2..5" takes 2 and 5 but neither 1 nor 6.
  const std::vector<Case> cases{
      {">3", {4, 100}, {3, 0, -1}},
      {"<0", {-1, -100}, {0, 1}},
      {"2..5", {2, 3, 5}, {1, 6}},
      {"1..5", {1, 5}, {0, 6}},
      {"7abc", {7}, {6, 8}},
      {"7..", {7}, {8}},  // nothing after the dots: exactly 7
      {"0", {0}, {1, -1}},
  };
  for (const Case& c : cases) {
    ResultCodeSet set;
    ASSERT_TRUE(CommandLineParser::ParamValueToResultCodeSet(c.value, set)) << c.value;
    for (int code : c.in) EXPECT_TRUE(set.EvaluateResultCode(code)) << c.value << " " << code;
    for (int code : c.out) EXPECT_FALSE(set.EvaluateResultCode(code)) << c.value << " " << code;
  }
  // Holds a recognisable value before the refused texts are tried. One object serves the whole
  // loop, so a refusal that wrote to it would show at once.
  ResultCodeSet unchanged(ResultCodeSet::kEqual, 9);
  // "-1" is refused although negative codes can belong to a set, as "<0" shows above. A bare ">"
  // has no number to compare with.
  for (const std::string refused : {"", "x1", ">", "-1"}) {
    EXPECT_FALSE(CommandLineParser::ParamValueToResultCodeSet(refused, unchanged)) << refused;
    EXPECT_EQ(unchanged, ResultCodeSet(ResultCodeSet::kEqual, 9));
  }
  // A set that was never filled matches nothing, not even 0, so an option left out does not turn
  // exit code 0 into a success, a cancel or a failure by itself.
  EXPECT_TRUE(ResultCodeSet().Empty());
  EXPECT_FALSE(ResultCodeSet().EvaluateResultCode(0));
}

}  // namespace
