// The merge the device object builds effective settings with: what each side keeps, where
// new keys go, and the same answers for dictionaries large enough to be merged through an
// index as for small ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/devices/SettingsDictionaries.h"
#include "Platform/plist/DictionaryIndex.h"

namespace {

using plist::Dictionary;
using settings_dictionaries::mergeMissing;

std::string key(std::size_t i) { return "0x" + std::to_string(0x50 + i); }

// `count` keys from `first` on, each holding its own number (plus `offset`).
Dictionary numbered(std::size_t first, std::size_t count, std::int64_t offset = 0) {
  Dictionary d;
  for (std::size_t i = first; i < first + count; ++i) d.appendUnchecked(key(i), static_cast<std::int64_t>(i) + offset);
  return d;
}

std::vector<std::string> keys(std::size_t first, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = first; i < first + count; ++i) out.push_back(key(i));
  return out;
}

TEST(SettingsDictionariesMerge, AddsWhatTheReceiverLacksAndKeepsWhatItHolds) {
  constexpr std::size_t kLimit = plist::DictionaryIndex::kLinearLimit;
  struct Row {
    const char* name;
    Dictionary receiver, other, expected;
    std::vector<std::string> order;  // the receiver's keys afterwards, in order
  };
  // a's entries, then b's (which a has none of).
  auto both = [](Dictionary a, const Dictionary& b) {
    for (const auto& e : b) a.appendUnchecked(e.key, e.value);
    return a;
  };
  const Dictionary nestedMine{{"currentAssignment", "mine"}, {"speed", 3}};
  const Dictionary nestedTheirs{{"currentAssignment", "theirs"}, {"inverted", true}};
  std::vector<Row> rows = {
      {"an empty receiver takes everything, in the other's order", {}, Dictionary{{"b", 2}, {"a", 1}},
       Dictionary{{"b", 2}, {"a", 1}}, {"b", "a"}},
      {"an empty other changes nothing", Dictionary{{"a", 1}}, {}, Dictionary{{"a", 1}}, {"a"}},
      {"the receiver's value wins, new keys follow its own", Dictionary{{"speed", 10}, {"a", "x"}},
       Dictionary{{"b", 2}, {"speed", 99}, {"c", 3}}, Dictionary{{"speed", 10}, {"a", "x"}, {"b", 2}, {"c", 3}},
       {"speed", "a", "b", "c"}},
      {"dictionaries on both sides merge the same way", Dictionary{{"0x52", nestedMine}},
       Dictionary{{"0x52", nestedTheirs}},
       Dictionary{{"0x52", Dictionary{{"currentAssignment", "mine"}, {"speed", 3}, {"inverted", true}}}}, {"0x52"}},
      {"a dictionary is not merged into a value of another kind",
       Dictionary{{"a", 1}, {"b", nestedMine}}, Dictionary{{"a", nestedTheirs}, {"b", 2}},
       Dictionary{{"a", 1}, {"b", nestedMine}}, {"a", "b"}},
      {"arrays are never merged into one another",
       Dictionary{{"list", plist::Array{1, 2}}}, Dictionary{{"list", plist::Array{3, 4, 5}}},
       Dictionary{{"list", plist::Array{1, 2}}}, {"list"}},
      {"a null the receiver holds is held", Dictionary{{"a", plist::Value()}}, Dictionary{{"a", 1}},
       Dictionary{{"a", plist::Value()}}, {"a"}},
  };
  // A receiver just below the size the index starts at, growing past it during the merge:
  // the keys of the other after that point still find the receiver's own.
  {
    Dictionary other = numbered(kLimit - 1, 3, 1000);
    other.set(key(3), 1000);
    other.set(key(kLimit + 5), 5);
    other.set(key(0), 1000);
    Dictionary expected = both(numbered(0, kLimit - 1), numbered(kLimit - 1, 3, 1000));
    expected.set(key(kLimit + 5), 5);
    std::vector<std::string> order = keys(0, kLimit + 2);
    order.push_back(key(kLimit + 5));
    rows.push_back({"a receiver that grows past the indexed size", numbered(0, kLimit - 1), other, expected, order});
  }
  // Many keys on both sides, half of them shared (the size application settings reach).
  {
    constexpr std::size_t kMany = 40000;
    std::vector<std::string> order = keys(0, kMany + kMany / 2);
    rows.push_back({"40,000 stored keys under 40,000 of which half are new", numbered(0, kMany),
                    numbered(kMany / 2, kMany, 7), both(numbered(0, kMany), numbered(kMany, kMany / 2, 7)), order});
  }
  // Large dictionaries nested under a shared key merge through their own index.
  {
    constexpr std::size_t kNested = 5000;
    Dictionary receiver{{"0x52", numbered(0, kNested)}};
    Dictionary other{{"0x52", numbered(kNested / 2, kNested, 3)}, {"z", 1}};
    Dictionary expected{{"0x52", both(numbered(0, kNested), numbered(kNested, kNested / 2, 3))}, {"z", 1}};
    rows.push_back({"large nested dictionaries", receiver, other, expected, {"0x52", "z"}});
  }

  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Dictionary merged = row.receiver;
    mergeMissing(merged, row.other);
    EXPECT_EQ(merged, row.expected);
    EXPECT_EQ(merged.size(), row.expected.size());
    EXPECT_EQ(merged.keys(), row.order);
    EXPECT_EQ(settings_dictionaries::merged(row.receiver, row.other), merged);
  }
}

// The stored values of the keys an application write changes: for each of the receiver's
// keys the other holds, in the receiver's order, the other's value (nested dictionaries the
// same way, a dictionary and a value of another kind neither), for dictionaries small and
// large enough to be looked up through an index.
TEST(SettingsDictionariesValuesFrom, TakesTheOthersValueOfEachOfTheReceiversKeys) {
  using settings_dictionaries::valuesFrom;
  struct Row {
    const char* name;
    Dictionary receiver, other, expected;
  };
  // The receiver's keys from `first` on, last first.
  auto reversed = [](std::size_t first, std::size_t count) {
    Dictionary d;
    for (std::size_t i = first + count; i > first; --i) d.appendUnchecked(key(i - 1), -1);
    return d;
  };
  const Dictionary nested{{"currentAssignment", "mine"}, {"speed", 3}};
  std::vector<Row> rows = {
      {"an empty receiver takes nothing", {}, Dictionary{{"a", 1}}, {}},
      {"keys the other lacks are left out", Dictionary{{"a", 0}, {"b", 0}}, Dictionary{{"b", 2}, {"c", 3}},
       Dictionary{{"b", 2}}},
      {"nested dictionaries take the nested values",
       Dictionary{{"0x52", Dictionary{{"speed", 0}, {"inverted", true}}}}, Dictionary{{"0x52", nested}},
       Dictionary{{"0x52", Dictionary{{"speed", 3}}}}},
      {"a dictionary and a value of another kind give nothing",
       Dictionary{{"a", nested}, {"b", 1}}, Dictionary{{"a", 1}, {"b", nested}}, Dictionary{}},
  };
  constexpr std::size_t kMany = 40000;
  // The receiver's order is kept, whatever the other's: its last keys first here.
  rows.push_back({"40,000 changed keys, half of them stored", reversed(kMany / 2, kMany), numbered(0, kMany, 5),
                  [&] {
                    Dictionary d;
                    for (std::size_t i = kMany; i > kMany / 2; --i)
                      d.appendUnchecked(key(i - 1), static_cast<std::int64_t>(i - 1) + 5);
                    return d;
                  }()});
  rows.push_back({"large nested dictionaries", Dictionary{{"0x52", reversed(0, 5000)}},
                  Dictionary{{"0x52", numbered(0, 5000, 1)}}, [&] {
                    Dictionary inner;
                    for (std::size_t i = 5000; i > 0; --i) inner.appendUnchecked(key(i - 1), static_cast<std::int64_t>(i));
                    return Dictionary{{"0x52", inner}};
                  }()});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Dictionary values = valuesFrom(row.receiver, row.other);
    EXPECT_EQ(values, row.expected);
    EXPECT_EQ(values.keys(), row.expected.keys());
  }
}

}  // namespace
