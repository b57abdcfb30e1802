/*
 * Builds one dictionary from fixed values alone, so separate processes get the same contents
 * without exchanging them.
 */
#pragma once
// A user info with every property-list kind and the edges of each, shared by the tests
// and the poster process.

#include <cstdint>
#include <limits>

#include "Platform/plist/Value.h"

namespace ipc::testing {

inline plist::Dictionary sampleUserInfo() {
  using plist::Array;
  using plist::Data;
  using plist::Date;
  using plist::Dictionary;
  using plist::Value;
  Data bytes;
  // Every byte value once, zero included, so data cut at a zero byte or treated as text would
  // show.
  for (int i = 0; i < 256; ++i) bytes.push_back(uint8_t(i));
  // The largest unsigned value does not fit an int64_t. The tiny real rounds to the smallest
  // subnormal double, negated. Fractions such as 0.25 and 0.5 are exact in binary, so dates can be
  // compared exactly. No value is NaN, which would not even equal itself.
  return Dictionary{
      {"Command", Value("NotifyTags")},
      {"string", Value("Grüße, 世界 🎉 \"quoted\" 'single'")},
      {"empty string", Value("")},
      {"integer", Value(int64_t(-42))},
      {"integer min", Value(std::numeric_limits<int64_t>::min())},
      {"integer max", Value(std::numeric_limits<int64_t>::max())},
      {"unsigned max", Value(std::numeric_limits<uint64_t>::max())},
      {"real", Value(3.25)},
      {"tiny real", Value(-4.9e-324)},
      {"infinity", Value(std::numeric_limits<double>::infinity())},
      {"true", Value(true)},
      {"false", Value(false)},
      {"data", Value(bytes)},
      {"empty data", Value(Data{})},
      {"date", Value(Date{123456.5})},
      {"date before 2001", Value(Date{-1.0e9 - 0.25})},
      {"array", Value(Array{Value(1), Value("two"), Value(3.0), Value(Array{}), Value(Dictionary{})})},
      {"NotifyTagsList", Value(Dictionary{{"tag0", Value("MacOSBus")}, {"tag1", Value("Untagged")}})},
      {"", Value("empty key")},
  };
}

}  // namespace ipc::testing
