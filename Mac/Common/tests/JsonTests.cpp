/*
 * Checks the helpers that turn JSON text into plist::Value trees and back, along with two small
 * neighbours: array lookups and in-place byte reversal of a file. Text goes through a parse or
 * write call and the result is compared with a Value built by hand; failures show up as an empty
 * optional, in some tests with an error string filled in. The file tests write their input into a
 * temporary directory first and then pass the path to the helper.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Mac/Common/Utils/DataFileAdditions.h"
#include "Mac/Common/Utils/NSArray+VoZAdditions.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Common/tests/ValuePrinter.h"

namespace {

using namespace CorvaneAdditions;
using plist::Value;

TEST(Json, ReadsObjectsArraysAndNumbers) {
  // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer and not exactly
  // representable as a double, so the number must stay unsigned all the way through.
  auto value = JSONObjectWithString(std::string(R"({"a": 1, "b": [true, null, 2.5, "s"], "c": {"d": -3}, "big": 18446744073709551615})"));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, Value::dict({{"a", 1},
                                 {"b", Value::array({true, Value(), 2.5, "s"})},
                                 {"c", Value::dict({{"d", -3}})},
                                 {"big", UINT64_MAX}}));
}

TEST(Json, ReadErrors) {
  std::string error;
  EXPECT_FALSE(JSONObjectWithStringOptionsError(std::nullopt, 0, &error));
  EXPECT_FALSE(JSONObjectWithStringOptionsError(std::string("{\"a\":"), 0, &error));
  EXPECT_FALSE(error.empty());
  // A bare 42 is a fragment, not an object or array, so it is refused until the fragments option
  // is passed on the next call.
  EXPECT_FALSE(JSONObjectWithStringOptionsError(std::string("42"), 0, &error));
  EXPECT_EQ(JSONObjectWithStringOptionsError(std::string("42"), kJSONReadingFragmentsAllowed, &error), Value(42));
  // 100000 nested arrays are balanced brackets, so what is refused here is the depth; the parser
  // must return a failure rather than exhaust the stack.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  EXPECT_FALSE(JSONObjectWithStringOptionsError(deep, 0, &error));
}

TEST(Json, WritesAndRefusesWhatJsonCannotCarry) {
  // Keys come out in sorted order: b is listed first but a is written first. Comparing exact text
  // depends on that.
  EXPECT_EQ(stringWithJSONObject(Value::dict({{"b", 1}, {"a", Value::array({true, "x"})}})),
            std::optional<std::string>(R"({"a":[true,"x"],"b":1})"));
  EXPECT_EQ(stringWithJSONObjectOptionsError(Value::dict({{"a", 1}}), kJSONWritingPrettyPrinted),
            std::optional<std::string>("{\n  \"a\": 1\n}"));
  EXPECT_FALSE(stringWithJSONObject(Value(1)));
  EXPECT_EQ(stringWithJSONObjectOptionsError(Value(1), kJSONWritingFragmentsAllowed), std::optional<std::string>("1"));
  std::string error;
  // Binary data, and the date below, have no JSON form, so the whole write fails instead of
  // dropping the entry.
  EXPECT_FALSE(stringWithJSONObjectOptionsError(Value::dict({{"d", plist::Data{1}}}), 0, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(JSON::jsonStringWithError(*Value::dict({{"t", plist::Date{0}}}).asDict()));
  EXPECT_FALSE(stringWithJSONObject(Value::dict({{"bad", "\xFF"}})));  // not UTF-8
}

TEST(Json, Files) {
  corv::testing::TempDir dir;
  std::ofstream(dir / "d.json") << R"({"k": "v"})";
  EXPECT_EQ(JSON::loadDictionaryFromJSONFile(dir / "d.json"), Value::dict({{"k", "v"}}));
  EXPECT_EQ(JSON::loadDictionaryFromJSONFile(dir / "missing.json"), std::nullopt);
  std::ofstream(dir / "bad.json") << "{";
  EXPECT_EQ(JSON::loadDictionaryFromJSONFile(dir / "bad.json"), std::nullopt);
}

TEST(ArrayLookups, FirstSecondAndStrings) {
  plist::Array one{Value("a")};
  ASSERT_NE(VoZAdditions::firstObject(one), nullptr);
  EXPECT_EQ(VoZAdditions::secondObject(one), nullptr);
  EXPECT_EQ(VoZAdditions::firstObject(plist::Array{}), nullptr);
  plist::Array mixed{Value(1), Value("x")};
  EXPECT_EQ(*VoZAdditions::secondObject(mixed), Value("x"));
  EXPECT_TRUE(VoZAdditions::containsString(mixed, "x"));
  // The element is the number 1, not the string "1"; the lookup does not convert numbers to text.
  EXPECT_FALSE(VoZAdditions::containsString(mixed, "1"));
}

TEST(FileBytes, ReverseInPlace) {
  corv::testing::TempDir dir;
  std::ofstream(dir / "f", std::ios::binary) << "abc";
  EXPECT_TRUE(VoZAdditions::reverseBytesInFile(dir / "f"));
  std::ifstream in(dir / "f", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "cba");
  EXPECT_FALSE(VoZAdditions::reverseBytesInFile(dir / "missing"));
}

}  // namespace
