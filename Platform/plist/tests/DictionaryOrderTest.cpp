// A dictionary's key order under every change, on both sides of the size from which it
// indexes its keys, with the index checked against the order after each change; and the
// index of positions itself: how many keys a look-up compares, and keys of one hash.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/plist/KeyPositions.h"
#include "Platform/plist/Value.h"

namespace plist {
namespace {

using Keys = std::vector<std::string>;

// The number in a key is its position, so an expected order can be worked out from positions
// alone.
Keys numberedKeys(std::size_t count) {
  Keys keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("key" + std::to_string(i));
  return keys;
}

// Gives each key its own position as value. The keys go in one at a time, so a large dictionary
// passes through the size from which it starts to index.
Dictionary dictionaryOf(const Keys& keys) {
  Dictionary d;
  for (std::size_t i = 0; i < keys.size(); ++i) d.set(keys[i], static_cast<std::int64_t>(i));
  return d;
}

// Every key is found at the position it holds in iteration, and a key it lacks is not.
void expectIndexMatchesOrder(Dictionary& d) {
  // Counted by hand along the iteration, so the position a look-up reports is compared with one
  // that owes nothing to the index.
  std::size_t position = 0;
  for (const Entry& e : d) {
    SCOPED_TRACE("key " + e.key);
    const auto found = d.find(e.key);
    // A fatal check, because the subtraction below would otherwise measure from end() and report a
    // misleading position.
    ASSERT_NE(found, d.end());
    EXPECT_EQ(found - d.begin(), static_cast<std::ptrdiff_t>(position));
    // Compares addresses, not values: the look-up has to reach the very entry being iterated, not
    // an equal one elsewhere. The const overload is held to the same below.
    EXPECT_EQ(d.get(e.key), &e.value);
    EXPECT_EQ(std::as_const(d).get(e.key), &e.value);
    EXPECT_TRUE(d.contains(e.key));
    ++position;
  }
  EXPECT_EQ(position, d.size());
  EXPECT_EQ(d.find("never set"), d.end());
  EXPECT_EQ(d.get("never set"), nullptr);
}

// Sizes around the one from which keys are indexed, and one far above.
const std::size_t kSizes[] = {0, 1, 2, Dictionary::kIndexedFrom - 1, Dictionary::kIndexedFrom,
                              Dictionary::kIndexedFrom + 1, 100, 5000};

// One change and a model of it. The expected order is worked out on a plain vector of keys, so a
// mistake in the dictionary cannot repeat itself in the expectation.
struct OrderCase {
  const char* what;
  std::size_t smallest;  // the least size the change applies to
  std::function<void(Dictionary&, const Keys&)> change;
  std::function<Keys(Keys)> expected;  // the key order after the change, from the one before
};

// Each change gets the dictionary and the keys it started with; the test then runs the common
// checks on whatever the change leaves behind.
const OrderCase kOrderCases[] = {
    {"setting a new key puts it last", 0, [](Dictionary& d, const Keys&) { d.set("new", true); },
     [](Keys k) {
       k.push_back("new");
       return k;
     }},
    {"setting a held key keeps its place", 1, [](Dictionary& d, const Keys& k) { d.set(k[k.size() / 2], "changed"); },
     [](Keys k) { return k; }},
    {"a new key through [] goes last", 0, [](Dictionary& d, const Keys&) { d["new"] = 1; },
     [](Keys k) {
       k.push_back("new");
       return k;
     }},
    {"a held key through [] keeps its place", 1, [](Dictionary& d, const Keys& k) { d[k.front()] = 1; },
     [](Keys k) { return k; }},
    {"appending a new key puts it last", 0, [](Dictionary& d, const Keys&) { d.appendUnchecked("new", 1); },
     [](Keys k) {
       k.push_back("new");
       return k;
     }},
    {"removing a key moves the ones behind it forward", 1,
     [](Dictionary& d, const Keys& k) { EXPECT_TRUE(d.remove(k[k.size() / 2])); },
     [](Keys k) {
       k.erase(k.begin() + static_cast<std::ptrdiff_t>(k.size() / 2));
       return k;
     }},
    {"removing the first and the last", 2,
     [](Dictionary& d, const Keys& k) {
       // The last key is looked up after everything has moved forward by one, so an index still
       // holding the old positions would miss it. The least size of two keeps the two keys
       // distinct.
       EXPECT_TRUE(d.remove(k.front()));
       EXPECT_TRUE(d.remove(k.back()));
     },
     [](Keys k) { return Keys(k.begin() + 1, k.end() - 1); }},
    {"removing a key it lacks changes nothing", 0, [](Dictionary& d, const Keys&) { EXPECT_FALSE(d.remove("absent")); },
     [](Keys k) { return k; }},
    {"a key set again after its removal goes last", 1,
     [](Dictionary& d, const Keys& k) {
       d.remove(k.front());
       d.set(k.front(), "again");
     },
     [](Keys k) {
       // The first key goes to the end and the others move up: key0 key1 key2 becomes key1 key2
       // key0. With a single key the rotation changes nothing.
       std::rotate(k.begin(), k.begin() + 1, k.end());
       return k;
     }},
    {"removing every other key, then setting them again", 2,
     [](Dictionary& d, const Keys& k) {
       // The keys come from the list made beforehand, not from the shrinking dictionary, so i
       // keeps pointing at the original positions.
       for (std::size_t i = 0; i < k.size(); i += 2) d.remove(k[i]);
       for (std::size_t i = 0; i < k.size(); i += 2) d.set(k[i], 0);
     },
     [](Keys k) {
       Keys odd, even;
       for (std::size_t i = 0; i < k.size(); ++i) (i % 2 ? odd : even).push_back(k[i]);
       // Five keys end as key1 key3 key0 key2 key4: the untouched ones first, then those set again
       // in the order they were set.
       odd.insert(odd.end(), even.begin(), even.end());
       return odd;
     }},
    {"emptied key by key, then filled again", 1,
     [](Dictionary& d, const Keys& k) {
       for (const auto& key : k) d.remove(key);
       EXPECT_TRUE(d.empty());
       // Filled from back to front, so positions left over from before the emptying would disagree
       // with the new order.
       for (auto key = k.rbegin(); key != k.rend(); ++key) d.set(*key, 0);
     },
     [](Keys k) { return Keys(k.rbegin(), k.rend()); }},
    {"removing every third key in one pass keeps the others' order", 0,
     [](Dictionary& d, const Keys& k) {
       std::size_t i = 0;
       // The counter stands for the position, which holds only if the pass asks once per entry and
       // from the front. Positions 0, 3, 6 and so on go, so the count is a third rounded up: seven
       // keys lose (7 + 2) / 3 = 3.
       EXPECT_EQ(d.removeIf([&](const Entry&) { return i++ % 3 == 0; }), (k.size() + 2) / 3);
     },
     [](Keys k) {
       Keys kept;
       for (std::size_t i = 0; i < k.size(); ++i)
         if (i % 3 != 0) kept.push_back(k[i]);
       return kept;
     }},
    {"a pass that removes nothing changes nothing", 0,
     [](Dictionary& d, const Keys&) { EXPECT_EQ(d.removeIf([](const Entry&) { return false; }), 0u); },
     [](Keys k) { return k; }},
    {"a pass that fails half way keeps what it removed so far", 1,
     [](Dictionary& d, const Keys& k) {
       // With five keys the first is removed, the second kept, and the third question throws. key1
       // to key4 must remain in order, and the index must agree with them although the pass never
       // finished. With one key the first question throws and nothing is removed.
       std::size_t i = 0;
       EXPECT_THROW(d.removeIf([&](const Entry&) {
         if (i == k.size() / 2) throw std::runtime_error("judged no further");
         return i++ % 2 == 0;
       }),
                    std::runtime_error);
     },
     [](Keys k) {
       Keys kept;
       for (std::size_t i = 0; i < k.size(); ++i)
         if (i >= k.size() / 2 || i % 2 != 0) kept.push_back(k[i]);
       return kept;
     }},
    {"cleared, then filled again", 0,
     [](Dictionary& d, const Keys& k) {
       // Refilling takes the dictionary past the indexing size a second time, now starting from
       // whatever clear() left.
       d.clear();
       for (const auto& key : k) d.set(key, 0);
       d.set("new", 0);
     },
     [](Keys k) {
       k.push_back("new");
       return k;
     }},
    {"a copy keeps the order and changes apart from its original", 1,
     [](Dictionary& d, const Keys& k) {
       // The copy is changed and checked while the original is still alive, so an index shared
       // between the two would show. Assigning it back lets the common checks at the end run on
       // the result of a copy assignment as well.
       Dictionary copy = d;
       copy.remove(k.front());
       copy.set("in the copy", 0);
       expectIndexMatchesOrder(copy);
       EXPECT_FALSE(d.contains("in the copy"));
       d = copy;
     },
     [](Keys k) {
       k.erase(k.begin());
       k.push_back("in the copy");
       return k;
     }},
    {"a moved dictionary keeps the order", 0,
     [](Dictionary& d, const Keys&) {
       // Goes through both the move constructor and the move assignment. d is given a value again
       // before anything else is done with it, and the set afterwards shows that the index still
       // takes new keys.
       Dictionary moved = std::move(d);
       d = std::move(moved);
       d.set("after the move", 0);
     },
     [](Keys k) {
       k.push_back("after the move");
       return k;
     }},
};

// Runs every change at every size it applies to. The order is compared first, then each look-up
// against that order, so a failure tells whether the entries or the index went wrong.
TEST(PlistDictionaryOrder, EveryChangeKeepsTheOrderAndTheIndexAgrees) {
  for (const auto& c : kOrderCases) {
    for (std::size_t size : kSizes) {
      if (size < c.smallest) continue;
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(size) + " keys");
      // Kept apart from the dictionary, because both the change and the expectation need the keys
      // as they were.
      const Keys before = numberedKeys(size);
      Dictionary d = dictionaryOf(before);
      c.change(d, before);
      EXPECT_EQ(d.keys(), c.expected(before));
      expectIndexMatchesOrder(d);
    }
  }
}

TEST(PlistDictionaryOrder, ASetKeepsItsValueAndTheOthersTheirs) {
  for (std::size_t size : kSizes) {
    // The first and the last key have to be different ones here.
    if (size < 2) continue;
    SCOPED_TRACE(std::to_string(size) + " keys");
    const Keys keys = numberedKeys(size);
    Dictionary d = dictionaryOf(keys);
    d.set(keys.back(), "last");
    d.remove(keys.front());
    // The first key is gone and the last one changed, so the loop covers what lies between. Each
    // of these has moved forward by one yet must still hold its old number; with two keys there is
    // nothing between.
    for (std::size_t i = 1; i + 1 < size; ++i) ASSERT_EQ(*d.get(keys[i]), Value(static_cast<std::int64_t>(i)));
    ASSERT_NE(d.get(keys.back()), nullptr);
    EXPECT_EQ(*d.get(keys.back()), Value("last"));
  }
}

TEST(PlistDictionaryOrder, EqualityIgnoresTheOrderAndSeesEveryValue) {
  for (std::size_t size : kSizes) {
    SCOPED_TRACE(std::to_string(size) + " keys");
    const Keys keys = numberedKeys(size);
    const Dictionary d = dictionaryOf(keys);
    Dictionary reversed;
    // Tests i before lowering it, so the unsigned counter runs from size - 1 down to 0 and does
    // not run at all for an empty dictionary.
    for (std::size_t i = size; i-- > 0;) reversed.set(keys[i], static_cast<std::int64_t>(i));
    EXPECT_TRUE(d == reversed);
    EXPECT_TRUE(d.isEqual(reversed));
    Dictionary rebuilt = d;
    if (size > 0) {
      // Removing the key and setting it again moves it to the end with its old value 0, so the
      // second comparison differs in order alone and the third in a single value.
      rebuilt.remove(keys.front());
      EXPECT_FALSE(d == rebuilt) << "one key fewer";
      rebuilt.set(keys.front(), static_cast<std::int64_t>(0));
      EXPECT_TRUE(d == rebuilt) << "the same keys and values, the first now last";
      rebuilt.set(keys.front(), -1);
      EXPECT_FALSE(d == rebuilt) << "one value other";
      EXPECT_FALSE(d.isEqual(rebuilt));
    }
  }
}

// ---- the index of positions --------------------------------------------------------------

// An index of `keys` as a dictionary keeps it, and a count of the keys its look-ups compare.
struct CountedIndex {
  // The index receives hashes and positions but no keys, so the keys stay here and both members
  // must change together: entry n of one describes entry n of the other.
  Keys keys;
  KeyPositions positions;
  // Mutable because find() is const and still has to count.
  mutable std::size_t compared = 0;

  void append(std::string key) {
    // Room is made before the entry is added, and the hash is taken before the key is moved away.
    // No position is passed: the new entry gets the next one, which is where push_back puts the
    // key.
    positions.reserveOneMore();
    positions.append(KeyPositions::hash(key));
    keys.push_back(std::move(key));
  }
  void erase(std::size_t position) {
    // The hash has to be read while the key is still in place. After the erase below,
    // keys[position] would be the next key, or lie past the end.
    positions.erase(KeyPositions::hash(keys[position]), position);
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(position));
  }
  std::optional<std::size_t> find(const std::string& key) const {
    // The index proposes positions and the callback decides, so each call of it is one comparison
    // of strings.
    return positions.find(KeyPositions::hash(key), [&](std::size_t position) {
      ++compared;
      return keys[position] == key;
    });
  }
};

TEST(PlistKeyPositions, ALookUpComparesOneKeyHoweverManyAreHeld) {
  // With 200000 keys the allowance for colliding hashes below comes to 200 comparisons, while a
  // search from the front would need billions.
  constexpr std::size_t kKeys = 200000;
  CountedIndex index;
  for (std::size_t i = 0; i < kKeys; ++i) index.append("setting" + std::to_string(i));
  for (std::size_t i = 0; i < kKeys; ++i) ASSERT_EQ(index.find(index.keys[i]), i);
  // A look-up compares the key it finds, and another only where 32 bits of hash agree.
  EXPECT_LE(index.compared, kKeys + kKeys / 1000);
  index.compared = 0;
  for (std::size_t i = 0; i < 1000; ++i) EXPECT_EQ(index.find("absent" + std::to_string(i)), std::nullopt);
  // An absent key should be turned down by its hash without any string being compared, so a
  // thousand of them may cost ten comparisons at most.
  EXPECT_LE(index.compared, 10u);

  // A hundred removed across the whole range: the rest are found where they moved.
  for (std::size_t position = kKeys; position >= 2000; position -= 2000) index.erase(position - 1);
  // The loop removes positions 199999, 197999 and so on down to 1999, which is a hundred. Going
  // from the back leaves the positions still to be removed where they were.
  ASSERT_EQ(index.keys.size(), kKeys - 100);
  ASSERT_EQ(index.positions.size(), index.keys.size());
  index.compared = 0;
  for (std::size_t i = 0; i < index.keys.size(); ++i) ASSERT_EQ(index.find(index.keys[i]), i);
  EXPECT_LE(index.compared, index.keys.size() + index.keys.size() / 1000);
}

TEST(PlistKeyPositions, KeysOfOneHashAreFoundInTheOrderOfTheirPositions) {
  // Every position under one hash: a look-up accepting several finds the first of them,
  // through growing and removals, as a search from the front would.
  constexpr std::uint32_t kHash = 7;
  KeyPositions positions;
  std::vector<int> held;  // the value at each position
  // The same steps as in CountedIndex, but with a fixed hash, so the callback alone tells the
  // entries apart.
  auto append = [&](int value) {
    positions.reserveOneMore();
    positions.append(kHash);
    held.push_back(value);
  };
  auto erase = [&](std::size_t position) {
    positions.erase(kHash, position);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(position));
  };
  auto firstOf = [&](int value) {
    return positions.find(kHash, [&](std::size_t position) { return held[position] == value; });
  };
  for (int i = 0; i < 100; ++i) append(i % 3);  // grows past its first size
  EXPECT_EQ(firstOf(0), 0u);
  EXPECT_EQ(firstOf(2), 2u);
  // The values run 0 1 2 0 1 2, so without the first one they run 1 2 0: the first 0 is now at
  // position 2 and the first 1 at 0.
  erase(0);
  EXPECT_EQ(firstOf(0), 2u);
  EXPECT_EQ(firstOf(1), 0u);
  erase(0);
  erase(0);
  // After two more removals the values start with 0 again, and 97 of the hundred are left. That is
  // why the first 3 appended next is found at position 97.
  EXPECT_EQ(firstOf(0), 0u);
  for (int i = 0; i < 100; ++i) append(3);
  EXPECT_EQ(firstOf(3), 97u);
  // No entry holds 4, so the look-up must turn down all 197 entries of this hash and still come to
  // an end.
  EXPECT_EQ(firstOf(4), std::nullopt);
}

}  // namespace
}  // namespace plist
