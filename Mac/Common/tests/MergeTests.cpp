/*
 * Checks the merging of settings trees and the dictionary tools around it: differences, key path
 * removal, deep copies and text descriptions. A MergeNode wraps a plist::Value with what a plain
 * value lacks, namely whether the container is mutable and whether an array refuses to be merged.
 * Those two marks decide which side absorbs the other, and so whose values win. Tests build nodes
 * from values, merge them, and turn them back with toValue for comparison; log lines are compared
 * too, since some refusals are reported there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/QBLogImpl.h"
#include "Mac/Common/Utils/Merge.h"
#include "Mac/Common/Utils/NSDictionary+Additions.h"
#include "Mac/Common/Utils/ValueDescription.h"
#include "Mac/Common/tests/ValuePrinter.h"

namespace {

using corv::Merge;
using corv::MergeNode;
using plist::Value;

// A mutable array made this way also carries the disallow-merge mark, which an immutable one does
// not. Many outcomes below rest on that difference.
MergeNode mut(const Value& v) { return MergeNode::fromValue(v, true); }
// The flag reaches nested containers as well: an array inside an immutable dictionary is immutable
// too.
MergeNode imm(const Value& v) { return MergeNode::fromValue(v, false); }

// Captures what the merge writes to the system log.
class MergeLog : public ::testing::Test {
 protected:
  void SetUp() override {
    QBLogImpl::sharedInstance().setWriter([this](std::string_view line) { lines_.emplace_back(line); });
  }
  // The logger outlives the fixture, so the writer that points to it is replaced here.
  void TearDown() override { QBLogImpl::sharedInstance().setWriter([](std::string_view) {}); }
  std::vector<std::string> lines_;
};

// One row of the value-merge outcome table: own, incoming, expected result (or none)
// and the log lines written.
struct MergeRow {
  const char* name;
  MergeNode own;
  MergeNode other;
  // None means that the merge reports false and leaves its output argument alone.
  std::optional<Value> expected;
  std::vector<std::string> log;
  // Set in rows where a new or absorbing container must come out mutable, even when both inputs
  // were immutable.
  std::optional<bool> resultMutable = std::nullopt;
};

// The first argument is the receiver, the second the incoming value. Merging needs two containers
// of a matching kind; scalars are refused, whatever their types, and what differs among them is
// the log output.
TEST_F(MergeLog, ValueMergeOutcomeTable) {
  plist::Date d1{1.0}, d2{2.0};
  // The absorbing side wins on shared keys. A mutable receiver {a:5} absorbs {a:1, b:2} and keeps
  // a as 5, but an immutable receiver {a:1} is absorbed by a mutable incoming {a:2, c:3}, so a
  // becomes 2. If both are immutable, a mutable copy of the receiver absorbs. Arrays append just
  // what is not there yet, by value: [1] with [true, 1.0, 2] gives [1, 2].
  const std::vector<MergeRow> rows = {
      {"mutable dict absorbs, receiver scalar wins", mut(Value::dict({{"a", 5}})),
       imm(Value::dict({{"a", 1}, {"b", 2}})), Value::dict({{"a", 5}, {"b", 2}}), {}, true},
      {"string keeps against number", mut(Value("s")), mut(Value(3)), std::nullopt, {}},
      {"number keeps against string, Exception 1", mut(Value(3)), mut(Value("s")), std::nullopt, {"Exception 1"}},
      {"two dates: both exceptions", mut(Value(d1)), mut(Value(d2)), std::nullopt, {"Exception 1", "Exception 2"}},
      {"two numbers never merge", mut(Value(1)), mut(Value(2.5)), std::nullopt, {}},
      {"mutable array absorbs immutable array without duplicates", mut(Value::array({"y"})),
       imm(Value::array({"x", "y", "x"})), Value::array({"y", "x"}), {}, true},
      {"two mutable arrays never merge", mut(Value::array({"y"})), mut(Value::array({"x"})), std::nullopt, {}},
      {"numbers dedupe by value: 1 == true == 1.0", mut(Value::array({1})), imm(Value::array({true, 1.0, 2})),
       Value::array({1, 2}), {}, true},
      {"immutable own dict absorbed by mutable incoming, incoming wins", imm(Value::dict({{"a", 1}})),
       mut(Value::dict({{"a", 2}, {"c", 3}})), Value::dict({{"a", 2}, {"c", 3}}), {}, true},
      {"two immutable dicts: mutable copy of own, own wins", imm(Value::dict({{"a", 1}})),
       imm(Value::dict({{"a", 9}, {"b", 2}})), Value::dict({{"a", 1}, {"b", 2}}), {}, true},
      {"immutable own array copied and absorbs immutable incoming", imm(Value::array({1})), imm(Value::array({2})),
       Value::array({1, 2}), {}, true},
      {"dictionary and array do not merge", mut(Value::dict({{"a", 1}})), imm(Value::array({1})), std::nullopt, {}},
      {"string and string do not merge", mut(Value("a")), mut(Value("b")), std::nullopt, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lines_.clear();
    // A recognizable value that no merge produces, so a refused merge that still wrote to the
    // output would be noticed.
    MergeNode result = MergeNode(Value("untouched"));
    bool merged = Merge::mergeObjWithObjResult(row.own, row.other, &result);
    EXPECT_EQ(merged, row.expected.has_value());
    if (row.expected) {
      EXPECT_EQ(result.toValue(), *row.expected) << corv::description(result.toValue());
      if (row.resultMutable) {
        EXPECT_EQ(result.isMutableObj(), *row.resultMutable);
      }
    } else {
      EXPECT_EQ(result.toValue(), Value("untouched"));
    }
    EXPECT_EQ(lines_, row.log);
  }
}

TEST_F(MergeLog, DisallowMergeMarkerDecidesArrayMerges) {
  MergeNode own = mut(Value::array({"y"}));
  MergeNode unmarked = mut(Value::array({"x"}));
  // Clearing the mark on the incoming array is enough; the receiver keeps its own mark and still
  // absorbs. It is the incoming side's mark that decides.
  unmarked.setDisallowMerge(false);
  MergeNode result;
  ASSERT_TRUE(Merge::mergeObjWithObjResult(own, unmarked, &result));
  EXPECT_EQ(result.toValue(), Value::array({"y", "x"}));
  EXPECT_TRUE(own.disallowMerge());
  EXPECT_FALSE(imm(Value::array({1})).disallowMerge());
  EXPECT_FALSE(Merge::canMergeWithObj(own, mut(Value::array({"x"}))));
  // A set has no such restriction, so the marked receiver can take it even though the set is
  // mutable.
  EXPECT_TRUE(Merge::canMergeWithObj(own, MergeNode::set(true, {MergeNode(Value(1))})));
}

TEST_F(MergeLog, DictionaryMergeKeepsStoredValuesAndAddsMissingKeys) {
  // The roles are those of saved settings and defaults: the receiver's values stand, and the other
  // side fills in what is missing.
  MergeNode stored = mut(Value::dict({{"scroll", true},
                                      {"speed", 3},
                                      {"buttons", Value::array({1, 2})},
                                      {"nested", Value::dict({{"kept", "mine"}})}}));
  // Here buttons is a mutable array and thus marked, so the stored [1, 2] stays instead of growing
  // to [1, 2, 3]. Nested dictionaries are merged key by key: kept remains mine and added is taken
  // over.
  MergeNode defaults = mut(Value::dict({{"scroll", false},
                                        {"speed", 5},
                                        {"buttons", Value::array({3})},
                                        {"nested", Value::dict({{"kept", "theirs"}, {"added", 1}})},
                                        {"newKey", "d"}}));
  Merge::mergeWithDictionary(stored, defaults);
  EXPECT_EQ(stored.toValue(), Value::dict({{"scroll", true},
                                           {"speed", 3},
                                           {"buttons", Value::array({1, 2})},
                                           {"nested", Value::dict({{"kept", "mine"}, {"added", 1}})},
                                           {"newKey", "d"}}));
}

TEST_F(MergeLog, MergeWithObjOfAnotherKindThrowsNamedException) {
  MergeNode array = mut(Value::array({1}));
  // Caught by hand because the exception's name and message are checked as well as its type.
  try {
    Merge::mergeWithObj(array, MergeNode(Value(3)));
    FAIL();
  } catch (const corv::MergeException& e) {
    EXPECT_EQ(e.name(), "MergeException");
    // Finding the text at position 0 makes this a prefix check; what follows it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Attempted to merge objects of different types: ", 0), 0u);
  }
  MergeNode dict = mut(Value::dict({}));
  try {
    // A dictionary receiver given an array raises the same C++ type under another name, so callers
    // that look at the name see two different failures.
    Merge::mergeWithObj(dict, array);
    FAIL();
  } catch (const corv::MergeException& e) {
    EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
  }
  MergeNode set = MergeNode::set(true, {MergeNode(Value(1))});
  EXPECT_THROW(Merge::mergeWithObj(set, dict), corv::MergeException);
}

TEST_F(MergeLog, SetsTakeTheUnion) {
  MergeNode set = MergeNode::set(true, {MergeNode(Value(1)), MergeNode(Value(2))});
  // 2 is already there and 3 comes twice but is added once: {1, 2} becomes {1, 2, 3}. For
  // comparison a set is turned into an array.
  Merge::mergeWithObj(set, imm(Value::array({2, 3, 3})));
  EXPECT_EQ(set.toValue(), Value::array({1, 2, 3}));
  MergeNode array = mut(Value::array({1}));
  // The last argument allows duplicates, so the 1 from the set is appended although the array
  // already holds a 1.
  Merge::mergeWithSetAllowDuplicateEntries(array, MergeNode::set(false, {MergeNode(Value(1))}), true);
  EXPECT_EQ(array.toValue(), Value::array({1, 1}));
}

TEST_F(MergeLog, MutableCopyMergeLeavesTheReceiver) {
  // The receiver is immutable, so the merge has to work on a copy; the checks below show that the
  // original is unchanged and the result can be edited.
  MergeNode receiver = imm(Value::dict({{"a", 1}}));
  MergeNode merged = Merge::mergeMutableCopyWithDictionary(receiver, imm(Value::dict({{"b", 2}})));
  EXPECT_EQ(merged.toValue(), Value::dict({{"a", 1}, {"b", 2}}));
  EXPECT_EQ(receiver.toValue(), Value::dict({{"a", 1}}));
  EXPECT_TRUE(merged.isMutableObj());
}

TEST(DictionaryDifference, PlainDifference) {
  // The difference is seen from the receiver. Its a lacks the key y, so the two nested
  // dictionaries are unequal and a is listed, but nothing inside the receiver's a differs, which
  // leaves an empty dictionary.
  auto diff = DictionaryAdditions::differenceWithDictionary(*Value::dict({{"a", Value::dict({{"x", 1}})}}).asDict(),
                                                            *Value::dict({{"a", Value::dict({{"x", 1}, {"y", 2}})}}).asDict());
  EXPECT_EQ(Value(diff), Value::dict({{"a", Value::dict({})}}));
  // Entries carry the receiver's value: b is 2 here against 3 there, and c has no counterpart.
  auto numbers = DictionaryAdditions::differenceWithDictionary(*Value::dict({{"a", 1}, {"b", 2}, {"c", "s"}}).asDict(),
                                                               *Value::dict({{"a", true}, {"b", 3}}).asDict());
  EXPECT_EQ(Value(numbers), Value::dict({{"b", 2}, {"c", "s"}}));  // 1 == YES: no entry for a
}

TEST(DictionaryDifference, VerboseRecords) {
  // The receiver is the new state and the argument the old one, so a going from 3 to 1 has
  // newValue 1 and oldValue 3. A key found on one side alone is added or removed, with a null
  // value for the side that lacks it.
  auto diff = DictionaryAdditions::differenceWithDictionaryVerbose(*Value::dict({{"a", 1}, {"b", 2}}).asDict(),
                                                                   *Value::dict({{"a", 3}, {"c", 4}}).asDict());
  auto record = [](const char* type, Value n, Value o) {
    return Value::dict({{"type", type}, {"newValue", std::move(n)}, {"oldValue", std::move(o)}});
  };
  // Numbers are recorded as their description text, so the records hold strings and not the
  // original types.
  EXPECT_EQ(Value(diff), Value::dict({{"a", record("changed", "1", "3")},
                                      {"b", record("added", "2", Value())},
                                      {"c", record("removed", Value(), "4")}}));
  // Nested dictionaries give nested records. 1.0 equals 1, so x has no entry, and the booleans of
  // y are described as 1 and 0.
  auto nested = DictionaryAdditions::differenceWithDictionaryVerbose(
      *Value::dict({{"n", Value::dict({{"x", 1.0}, {"y", true}})}}).asDict(),
      *Value::dict({{"n", Value::dict({{"x", 1}, {"y", false}})}}).asDict());
  EXPECT_EQ(Value(nested), Value::dict({{"n", Value::dict({{"y", record("changed", "1", "0")}})}}));
}

TEST(DictionaryDifference, ProjectionAndLookups) {
  auto receiver = *Value::dict({{"a", 1}, {"b", Value::dict({{"x", 1}, {"z", 0}})}, {"c", 3}, {"d", 4}}).asDict();
  auto other = *Value::dict({{"a", 10}, {"b", Value::dict({{"x", 11}, {"y", 12}})}, {"c", Value::dict({})}}).asDict();
  // The receiver supplies the keys and the argument the values. In b, z has no value to take and y
  // is not asked for, so x alone remains. c is a number on one side and a dictionary on the other
  // and is dropped, as is d, which the argument lacks.
  EXPECT_EQ(Value(DictionaryAdditions::dictionaryWithValuesFromDictionary(receiver, other)),
            Value::dict({{"a", 10}, {"b", Value::dict({{"x", 11}})}}));
  EXPECT_TRUE(DictionaryAdditions::containsKeyForKey(receiver, "b", "x"));
  // The value under a is a number, so there is nothing to look into; that counts as absent, not as
  // an error.
  EXPECT_FALSE(DictionaryAdditions::containsKeyForKey(receiver, "a", "x"));
  EXPECT_FALSE(DictionaryAdditions::containsKeyForKey(receiver, "missing", "x"));
  // The stored value is 0, and the pointer must still be non-null: null stands for a missing
  // entry, not for a zero.
  ASSERT_NE(DictionaryAdditions::objectForKeyForKey(receiver, "b", "z"), nullptr);
  EXPECT_EQ(DictionaryAdditions::objectForKeyForKey(receiver, "a", "z"), nullptr);
  EXPECT_EQ(DictionaryAdditions::stringForKey(*Value::dict({{"s", "t"}, {"n", 1}}).asDict(), "s"),
            std::optional<std::string>("t"));
  // A number is not converted to text; another type is treated like a missing string.
  EXPECT_EQ(DictionaryAdditions::stringForKey(*Value::dict({{"n", 1}}).asDict(), "n"), std::nullopt);
}

TEST(HierarchicalRemoval, KeyPathTable) {
  struct Row {
    Value before;
    std::vector<std::string> path;
    Value after;
  };
  // Removing the last key of a nested dictionary removes the emptied parent too, so {a:{b:1}} with
  // path a, b ends as {}, while a sibling c keeps the parent alive. If the path runs into a plain
  // value before its end, that entry goes. An empty path or an unknown first key changes nothing.
  const Row rows[] = {
      {Value::dict({{"a", Value::dict({{"b", 1}})}}), {"a", "b"}, Value::dict({})},
      {Value::dict({{"a", Value::dict({{"b", 1}, {"c", 2}})}}), {"a", "b"}, Value::dict({{"a", Value::dict({{"c", 2}})}})},
      {Value::dict({{"a", 5}}), {"a", "b"}, Value::dict({})},
      {Value::dict({{"a", 5}}), {}, Value::dict({{"a", 5}})},
      {Value::dict({{"a", 5}, {"b", 6}}), {"a"}, Value::dict({{"b", 6}})},
      {Value::dict({{"a", 5}}), {"z", "b"}, Value::dict({{"a", 5}})},
  };
  for (const auto& row : rows) {
    plist::Dictionary dict = *row.before.asDict();
    DictionaryAdditions::removeHierarchicalEntries(dict, row.path);
    EXPECT_EQ(Value(dict), row.after);
    // The same row is run on the plain dictionary and on a mutable node, so the two overloads must
    // agree.
    MergeNode node = mut(row.before);
    DictionaryAdditions::removeHierarchicalEntries(node, row.path);
    EXPECT_EQ(node.toValue(), row.after);
  }
  // An immutable dictionary on the path stays as it is.
  MergeNode node = MergeNode::dictionary(true, {{"a", imm(Value::dict({{"b", 1}}))}});
  DictionaryAdditions::removeHierarchicalEntries(node, {"a", "b"});
  EXPECT_EQ(node.toValue(), Value::dict({{"a", Value::dict({{"b", 1}})}}));
}

TEST(DeepCopy, EveryContainerBecomesMutable) {
  MergeNode tree = imm(Value::dict({{"a", Value::array({Value::dict({{"x", "s"}})})}, {"d", plist::Data{1}}}));
  MergeNode copy = tree.mutableDeepCopy();
  EXPECT_TRUE(copy.isMutableObj());
  EXPECT_TRUE(copy.get("a")->isMutableObj());
  EXPECT_TRUE(copy.get("a")->elements()[0].isMutableObj());
  // Since the copied array is now mutable, it takes on the mark that keeps two mutable arrays from
  // being merged.
  EXPECT_TRUE(copy.get("a")->disallowMerge());
  EXPECT_FALSE(tree.get("a")->isMutableObj());
  // Equality looks at content and not at mutability, which differs between the two trees.
  EXPECT_TRUE(copy.isEqual(tree));
  copy.get("a")->elements().clear();
  EXPECT_EQ(tree.get("a")->elements().size(), 1u);  // nothing shared with the source
}

TEST(Description, PlatformStyleText) {
  EXPECT_EQ(corv::description(Value(1)), "1");
  EXPECT_EQ(corv::description(Value(true)), "1");
  EXPECT_EQ(corv::description(Value("two words")), "two words");
  // Text with a space is quoted inside a container, for keys and values alike, but not when it is
  // described on its own as above. Entries are indented by four spaces; dictionary entries end in
  // a semicolon, while array elements are separated by commas with none after the last.
  EXPECT_EQ(corv::description(Value::dict({{"a", 1}, {"b c", "x y"}})), "{\n    a = 1;\n    \"b c\" = \"x y\";\n}");
  EXPECT_EQ(corv::description(Value::array({1, "x"})), "(\n    1,\n    x\n)");
}

}  // namespace
