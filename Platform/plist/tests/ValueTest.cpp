/*
 * Checks how a plist value picks its kind, converts, compares and copies, and how dictionaries
 * keep their order. Two notions of equality run through the tests: the strict operator==, which
 * keeps kinds apart, and isEqual, which compares numbers by value. Reading has two forms as well:
 * typed getters that refuse or fall back on another kind, and readBool and readInteger, which
 * convert. The last part repeats look-ups, changes and comparisons through DictionaryIndex and
 * IndexedDictionary at sizes around kLinearLimit, where results must not depend on whether an
 * index is in use.
 */
#include "Platform/plist/Value.h"

#include "Platform/plist/DictionaryIndex.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace plist {
namespace {

// The literal cases guard overload choice: a string literal is a pointer, which C++ would sooner
// convert to bool than to a string class, yet it must become a String.
TEST(PlistValue, DefaultIsNullAndLiteralsPickTheirKind) {
  struct Case {
    Value value;
    Kind kind;
  };
  // Signed and unsigned numbers share Kind::Integer, even 18446744073709551615. Only
  // isUnsignedInteger tells them apart.
  const Case cases[] = {
      {Value(), Kind::Null},
      {Value(nullptr), Kind::Null},
      {Value("text"), Kind::String},
      {Value(std::string("text")), Kind::String},
      {Value(std::string_view("text")), Kind::String},
      {Value(true), Kind::Boolean},
      {Value(7), Kind::Integer},
      {Value(7u), Kind::Integer},
      {Value(std::int64_t{-7}), Kind::Integer},
      {Value(std::uint64_t{18446744073709551615u}), Kind::Integer},
      {Value(short{3}), Kind::Integer},
      {Value(1.5), Kind::Real},
      {Value(1.5f), Kind::Real},
      {Value(Data{1, 2}), Kind::Data},
      {Value(Date{12.5}), Kind::Date},
      {Value(Array{}), Kind::Array},
      {Value(Dictionary{}), Kind::Dictionary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind) << c.value.describe();
  }
}

// An integer has one stored form for each number, so 1u equals 1. The unsigned form is left for
// numbers above the signed maximum, 2^63 - 1: 2^62 is stored signed, 2^64 - 1 is not.
TEST(PlistValue, UnsignedValuesThatFitAreStoredSigned) {
  EXPECT_EQ(Value(1u), Value(1));
  EXPECT_FALSE(Value(std::uint64_t{1} << 62).isUnsignedInteger());
  Value big(std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(big.isUnsignedInteger());
  EXPECT_FALSE(big.asInt64().has_value());
  EXPECT_EQ(big.asUInt64(), std::numeric_limits<std::uint64_t>::max());
  // Both have the same 64 bits, so a comparison of raw bits would wrongly call them equal.
  EXPECT_NE(big, Value(-1));
  EXPECT_FALSE(Value(-1).asUInt64().has_value());
  EXPECT_EQ(Value(5).asUInt64(), 5u);
}

// On a kind mismatch the accessors for strings and containers give a null pointer and those for
// numbers, booleans and dates an empty optional. The ...Or getters give the caller's default.
TEST(PlistValue, AccessorsGiveNothingForOtherKinds) {
  Value s("x");
  EXPECT_NE(s.asString(), nullptr);
  EXPECT_EQ(s.asDict(), nullptr);
  EXPECT_EQ(s.asArray(), nullptr);
  EXPECT_EQ(s.asData(), nullptr);
  EXPECT_FALSE(s.asInt64());
  EXPECT_FALSE(s.asBool());
  EXPECT_FALSE(s.asReal());
  EXPECT_FALSE(s.asDate());
  EXPECT_EQ(Value(3).stringOr("d"), "d");
  // The text is not parsed: the result is the default 9, not 3. Parsing is left to readInteger.
  EXPECT_EQ(Value("3").integerOr(9), 9);
  EXPECT_EQ(Value(1).boolOr(false), false);  // no coercion in the typed getters
  EXPECT_EQ(Value(2).realOr(0), 2.0);         // an integer is a real's value too
  // A boolean does not count as a number here, so the default 4.0 comes back and not 1.0.
  EXPECT_EQ(Value(true).realOr(4), 4.0);
}

TEST(PlistDictionary, KeepsInsertionOrderAndReplacesInPlace) {
  Dictionary d;
  d.set("b", 1);
  d.set("a", 2);
  d.set("c", 3);
  // Setting a key that exists changes its value, and even its kind, but not its place: "a" stays
  // between "b" and "c".
  d.set("a", "two");
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*d.get("a"), Value("two"));
  EXPECT_TRUE(d.remove("b"));
  EXPECT_FALSE(d.remove("b"));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c"}));
  // Subscripting with a new key adds the entry at the end.
  d["new"] = 4;
  EXPECT_EQ(d.keys().back(), "new");
  EXPECT_EQ(d.getInteger("new", 0), 4);
}

// A repeated key keeps its first place but takes its last value, so the list gives k = 3, then j =
// 2.
TEST(PlistDictionary, InitializerListLastRepeatedKeyWins) {
  Dictionary d{{"k", 1}, {"j", 2}, {"k", 3}};
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.getInteger("k"), 3);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"k", "j"}));
}

TEST(PlistDictionary, TypedLookupsFallBackOnMissingOrOtherKind) {
  Dictionary d{{"s", "text"}, {"i", 5}, {"r", 2.5}, {"b", true}, {"n", Value::dict({{"x", 1}})},
               {"a", Value::array({1, 2})}};
  EXPECT_EQ(d.getString("s"), "text");
  EXPECT_EQ(d.getString("i", "dflt"), "dflt");
  EXPECT_EQ(d.getString("missing", "dflt"), "dflt");
  EXPECT_EQ(d.getInteger("i", -1), 5);
  // A real is not cut down to an integer: 2.5 gives the default -1, not 2. The other direction
  // works, so getReal turns 5 into 5.0.
  EXPECT_EQ(d.getInteger("r", -1), -1);
  EXPECT_EQ(d.getReal("r"), 2.5);
  EXPECT_EQ(d.getReal("i"), 5.0);
  EXPECT_TRUE(d.getBool("b"));
  // "i" holds 5, which is no boolean, so the answer is whatever default is passed: true here,
  // false in the next line.
  EXPECT_TRUE(d.getBool("i", true));
  EXPECT_FALSE(d.getBool("i", false));
  ASSERT_NE(d.getDict("n"), nullptr);
  EXPECT_EQ(d.getDict("n")->getInteger("x"), 1);
  EXPECT_EQ(d.getDict("a"), nullptr);
  ASSERT_NE(d.getArray("a"), nullptr);
  EXPECT_EQ(d.getArray("a")->size(), 2u);
}

TEST(PlistValue, DictionaryHelpersOnValue) {
  Value v;
  v["level"] = 3;  // Null becomes a dictionary
  v.set("name", "mouse");
  // The first subscript adds "nested" and the second turns that new value into a dictionary, so a
  // path can be built in one statement.
  v["nested"]["deeper"] = true;
  ASSERT_TRUE(v.isDict());
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(*v.get("level"), Value(3));
  EXPECT_EQ(*v.get("nested")->get("deeper"), Value(true));
  EXPECT_EQ(v.get("missing"), nullptr);
  EXPECT_TRUE(v.remove("name"));
  EXPECT_EQ(v.get("name"), nullptr);
  // Reading or removing on a value that is no dictionary is harmless and finds nothing.
  EXPECT_EQ(Value(3).get("x"), nullptr);
  EXPECT_FALSE(Value(3).remove("x"));

  // Writing is stricter than reading: only Null turns into a container by itself. A string throws,
  // so its text can't be lost to a mistaken write.
  Value s("text");
  EXPECT_THROW(s["x"], std::logic_error);
  EXPECT_THROW(s.set("x", 1), std::logic_error);
  EXPECT_THROW(s.push_back(1), std::logic_error);
}

// The first push_back turns Null into an array. An index equal to the size is already out of range
// and gives null instead of throwing.
TEST(PlistValue, ArrayHelpers) {
  Value a;
  a.push_back(1);
  a.push_back("two");
  ASSERT_TRUE(a.isArray());
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(*a.at(1), Value("two"));
  EXPECT_EQ(a.at(2), nullptr);
  EXPECT_EQ(Value(1).at(0), nullptr);
}

// The change is made one level down, in the nested list. A copy that shared its children would
// show three elements in a as well.
TEST(PlistValue, CopiesAreIndependent) {
  Value a = Value::dict({{"list", Value::array({1, 2})}});
  Value b = a;
  b.get("list")->push_back(3);
  EXPECT_EQ(a.get("list")->size(), 2u);
  EXPECT_EQ(b.get("list")->size(), 3u);
  EXPECT_NE(a, b);
}

TEST(PlistValue, StrictEqualityKeepsKindsApart) {
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value(true));
  EXPECT_NE(Value(1.0), Value(true));
  EXPECT_NE(Value("1"), Value(1));
  EXPECT_NE(Value(), Value(Dictionary{}));
  EXPECT_NE(Value(Date{1}), Value(1.0));
  // Within a kind, equality is by value with one exception to floating-point rules: NaN equals
  // NaN, in reals, inside arrays and in dates. Without it, a value holding NaN would not equal its
  // own copy. isEqual keeps the usual rule and calls two NaNs different.
  EXPECT_EQ(Value(0.0), Value(-0.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Value(nan), Value(nan));
  EXPECT_EQ(Value::array({nan}), Value::array({nan}));
  EXPECT_EQ(Value(Date{nan}), Value(Date{nan}));
  EXPECT_NE(Value(Date{nan}), Value(Date{0}));
}

// Integers, reals and booleans are compared as exact numbers, also inside arrays and dictionaries.
// Converting the integer to a double first would break the large cases: 2^53 + 1 rounds to 2^53
// and would seem equal to 9007199254740992.0. Text is never taken as a number, so "1" is not 1.
TEST(PlistValue, FoundationEqualityComparesNumbersByValue) {
  struct Case {
    Value a, b;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {1, true, true},
      {1, 1.0, true},
      {true, 1.0, true},
      {0, false, true},
      {2, true, false},
      {1, 1.5, false},
      {0.0, -0.0, true},
      {nan, nan, false},
      {u64max, -1, false},
      {u64max, 18446744073709551615.0, false},  // the double is 2^64: no rounding of integers
      {std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0, false},  // 2^63
      {std::uint64_t{1} << 63, 9223372036854775808.0, true},
      {std::int64_t{1} << 53, 9007199254740992.0, true},
      {(std::int64_t{1} << 53) + 1, 9007199254740992.0, false},
      {"1", 1, false},
      {Value::array({1, 0}), Value::array({true, false}), true},
      {Value::dict({{"a", 1}, {"b", 2.0}}), Value::dict({{"b", 2}, {"a", true}}), true},
      {Value::dict({{"a", 1}}), Value::dict({{"a", 1}, {"b", 2}}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.a.describe() << " vs " << c.b.describe();
    // Tried both ways round, because the two sides may be of different kinds and the answer must
    // not depend on which one is asked.
    EXPECT_EQ(c.b.isEqual(c.a), c.equal) << c.b.describe() << " vs " << c.a.describe();
  }
}

TEST(PlistValue, DictionaryEqualityIgnoresKeyOrder) {
  Value a = Value::dict({{"x", 1}, {"y", "two"}});
  Value b = Value::dict({{"y", "two"}, {"x", 1}});
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a.isEqual(b));
  EXPECT_NE(a, Value::dict({{"x", 1}, {"y", "three"}}));
  // Both sides have two entries, so comparing sizes is not enough: "y" has to be looked up and
  // found missing.
  EXPECT_NE(a, Value::dict({{"x", 1}, {"z", "two"}}));
}

// For text, the cases skip leading spaces, a sign and zeros, and let the next character decide: Y,
// T (in either case) or a digit from 1 to 9 means true. So "007" is true through its 7, while "00"
// runs out and is false. Empty or unknown text is false, whereas data, dates, arrays and Null give
// no answer at all.
TEST(PlistValue, ReadBoolAsFoundationBoolValue) {
  struct Case {
    Value value;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {true, true},        {false, false},      {0, false},          {1, true},
      {-3, true},          {0.0, false},        {0.25, true},        {"YES", true},
      {"yes", true},       {"Y", true},         {"true", true},      {"T", true},
      {"1", true},         {"9", true},         {"0", false},        {"00", false},
      {"007", true},       {"  yes", true},     {"+1", true},        {"-1", true},
      {"NO", false},       {"false", false},    {"", false},         {"x", false},
      {" no", false},      {Value(std::numeric_limits<std::uint64_t>::max()), true},
      {Value(Data{1}), std::nullopt},           {Value(Date{1}), std::nullopt},
      {Value(), std::nullopt},                  {Value::array({1}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.readBool(), c.expected) << c.value.describe();
  }
}

TEST(PlistValue, ReadIntegerAsFoundationIntegerValue) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    Value value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {42, 42},
      {-42, -42},
      {true, 1},
      {false, 0},
      {3.9, 3},
      {-3.9, -3},
      {1e300, kMax},
      {-1e300, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {Value(std::numeric_limits<std::uint64_t>::max()), kMax},
      {"123abc", 123},
      {"  -17", -17},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"99999999999999999999", kMax},
      {"-99999999999999999999", kMin},
      {"-9223372036854775808", kMin},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {Value(Data{}), std::nullopt},
      {Value(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.readInteger(), c.expected) << c.value.describe();
  }
}

}  // namespace
}  // namespace plist

// Dictionaries read, merged and compared through the key index, on both sides of the size
// where it starts to index.
namespace plist {
namespace {

// Each key carries its own position as its value: "key7" holds 7 and stands at position 7. The
// keys differ by construction, so appending needs no test for duplicates.
Dictionary numbered(std::size_t count, const std::string& prefix = "key") {
  Dictionary d;
  for (std::size_t i = 0; i < count; ++i) d.appendUnchecked(prefix + std::to_string(i), static_cast<std::int64_t>(i));
  return d;
}

// Covers the sizes just below, at and just above the limit, plus the empty and one-entry
// dictionaries, which need guards in the tests below.
const std::size_t kSizes[] = {0, 1, DictionaryIndex::kLinearLimit - 1, DictionaryIndex::kLinearLimit,
                              DictionaryIndex::kLinearLimit + 1, 5000};

TEST(PlistDictionaryIndex, SetReplacesInPlaceAndAppendsNewKeysInOrder) {
  for (std::size_t size : kSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    Dictionary d = numbered(size);
    // Works on d itself, not on a copy: the sets below go through indexed and are then checked in
    // d.
    IndexedDictionary indexed(d);
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(*indexed.get("key" + std::to_string(i)), Value(std::int64_t(i)));
    EXPECT_EQ(indexed.get("missing"), nullptr);
    // An empty dictionary has no "key0", so this would add an entry and upset the count expected
    // below.
    if (size > 0) indexed.set("key0", "replaced");
    // Enough new keys to cross the size where the index starts.
    for (std::size_t i = 0; i < 2 * DictionaryIndex::kLinearLimit; ++i) indexed.set("new" + std::to_string(i), "n");
    // "new0" already exists by now, so this replaces a value and adds nothing to the size.
    indexed.set("new0", "last");
    ASSERT_EQ(d.size(), size + 2 * DictionaryIndex::kLinearLimit);
    if (size > 0) {
      EXPECT_EQ(d.begin()->key, "key0");
      EXPECT_EQ(d.begin()->value, Value("replaced"));
    }
    EXPECT_EQ(d.begin()[static_cast<std::ptrdiff_t>(size)].key, "new0");
    EXPECT_EQ(*indexed.get("new0"), Value("last"));
    EXPECT_EQ(d.keys().back(), "new" + std::to_string(2 * DictionaryIndex::kLinearLimit - 1));
    // "new31" exists only if the loop above added at least 32 keys, so this line relies on
    // kLinearLimit being 16 or more.
    EXPECT_EQ(*d.get("new31"), *indexed.get("new31"));
  }
}

// Walks in the dictionary's own order, against it, with keys it lacks and across changes
// of the dictionary under the index: every look-up finds the key's own position.
TEST(PlistDictionaryIndex, LookUpsInAnyOrderFindEachKeysOwnPosition) {
  for (std::size_t size : kSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    Dictionary d = numbered(size);
    // Built once and kept while d changes below, so it must notice that positions have moved
    // since.
    const DictionaryIndex index(d);
    // Looks keys up forwards, backwards, and at every second position with a missing key after
    // each hit. A look-up that starts from the last position found must therefore cope with steps
    // ahead, steps back, gaps and misses.
    const auto expectAllFound = [&] {
      for (std::size_t i = 0; i < d.size(); ++i) ASSERT_EQ(index.find(d.begin()[static_cast<std::ptrdiff_t>(i)].key), i);
      // The test comes before the decrement, so i runs from size - 1 down to 0, and an empty
      // dictionary is skipped without the unsigned i wrapping round inside the loop.
      for (std::size_t i = d.size(); i-- > 0;) ASSERT_EQ(index.find(d.begin()[static_cast<std::ptrdiff_t>(i)].key), i);
      for (std::size_t i = 0; i < d.size(); i += 2) {
        ASSERT_EQ(index.find(d.begin()[static_cast<std::ptrdiff_t>(i)].key), i);
        ASSERT_EQ(index.find("missing" + std::to_string(i)), std::nullopt);
      }
    };
    expectAllFound();
    if (size < 2) continue;
    // The entry the index would try next moves away under it.
    ASSERT_EQ(index.find("key0"), 0u);
    // Entries behind "key1" move up by one, so "key2" now stands at position 1. The last key goes
    // from size - 1 to size - 2, and a position remembered from before would be wrong.
    d.remove("key1");
    EXPECT_EQ(index.find("key1"), std::nullopt);
    EXPECT_EQ(index.find("key" + std::to_string(size - 1)), size - 2);
    expectAllFound();

    IndexedDictionary indexed(d);
    indexed.set("key0", "first");
    indexed.set("key0", "again");
    indexed.set("appended", "a");
    // One entry was removed and one appended, which brings the size back to where it began. The
    // two sets of "key0" replaced its value and added nothing.
    EXPECT_EQ(d.size(), size);
    EXPECT_EQ(d.begin()->value, Value("again"));
    EXPECT_EQ(d.keys().back(), "appended");
    EXPECT_EQ(*indexed.get("appended"), Value("a"));
  }
}

TEST(PlistDictionaryIndex, EqualityOfLargeDictionariesIgnoresOrderAndSeesEveryKey) {
  for (std::size_t size : kSizes) {
    // An empty dictionary has no last entry to change, and size - 1 would wrap round to a huge
    // number.
    if (size == 0) continue;
    SCOPED_TRACE("size " + std::to_string(size));
    const Dictionary d = numbered(size);
    Dictionary reversed;
    for (std::size_t i = size; i-- > 0;) reversed.appendUnchecked("key" + std::to_string(i), static_cast<std::int64_t>(i));
    EXPECT_TRUE(d == reversed);
    EXPECT_TRUE(d.isEqual(reversed));

    // Only the last entry differs, so a comparison that stops early or checks keys alone would
    // miss it.
    Dictionary otherLastValue = d;
    otherLastValue.set("key" + std::to_string(size - 1), -1);
    EXPECT_FALSE(d == otherLastValue);
    EXPECT_FALSE(d.isEqual(otherLastValue));

    // Size and values match and only the last key differs, so neither the count nor the values can
    // give the answer: the key must be looked up.
    Dictionary otherLastKey = numbered(size - 1);
    otherLastKey.appendUnchecked("other", static_cast<std::int64_t>(size - 1));
    EXPECT_FALSE(d == otherLastKey);
    EXPECT_FALSE(d.isEqual(otherLastKey));

    // The same numbers as doubles, in reverse order. With 7 against 7.0, operator== says no
    // because the kinds differ and isEqual says yes.
    Dictionary numbersAsReals;
    for (const Entry& e : reversed) numbersAsReals.appendUnchecked(e.key, static_cast<double>(*e.value.asInt64()));
    EXPECT_FALSE(d == numbersAsReals);
    EXPECT_TRUE(d.isEqual(numbersAsReals));
  }
}

}  // namespace
}  // namespace plist
