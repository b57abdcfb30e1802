// Values at key paths: member steps, element selectors (their spelling, the field kinds
// they match, members that are missing or null) and the conversions at the end.

#include <gtest/gtest.h>

#include "CrossPlatform/plugin_manager/src/ManifestKeyPath.h"

namespace plugin_test {
namespace {

using namespace Corvane::RapidJsonUtils;

// Checks how a key path, a list of text steps, is followed through a parsed JSON document to a
// value at its end. A plain step names a member of an object, while a step such as "[mac_id=23]
// delay" searches an array for an element and goes on to one of its members. The tests share one
// document, parsed anew for each by the fixture, and cover found and missing values, conversions,
// raised errors and the selector function called on its own.
constexpr const char* kTools = R"({
  "tasks": [
    {"name": "first", "delay": null},
    {"name": "grow", "mac_id": 23},
    {"name": "grow", "mac_id": "23", "delay": 300, "repeat": "50",
     "mac_params": [{"name": "step", "value": 4}, {"name": "ratchet", "value": true}]},
    {"name": "shrink", "mac_id": 24.0, "delay": 10},
    {"name": "big", "mac_id": 4294967319, "big_only": 77},
    {"name": "flag", "mac_id": true, "delay": 1},
    {"name": "a-b", "mac_id": 25, "label": "Grow", "info": {"kind": "brush"}}
  ],
  "info": {"name": "Sketcher", "count": 3}
})";

class KeyPathTest : public ::testing::Test {
 protected:
  void SetUp() override { document_.Wrapped().Parse(kTools); }
  RapidJsonDoc document_;
};

TEST_F(KeyPathTest, StepsSelectTheFirstMatchingElementWithTheMember) {
  struct Row {
    const char* what;
    KeyPath path;
    bool found;
    int value;
  };
  // Two tasks answer to mac_id 23 before the large one: the first has no "delay", so the search
  // goes on to the second, whose id is the text "23", and gives 300. The task "big" matches as
  // well, because 4294967319 is 4294967296 + 23 and its low 32 bits are 23. Rows that find nothing
  // expect the value 0.
  const Row rows[] = {
      {"a later task with the member", {"tasks", "[mac_id=23] delay"}, true, 300},
      {"spaces and tabs before the member", {"tasks", "[mac_id=23] \t  delay"}, true, 300},
      {"no space before the member", {"tasks", "[mac_id=23]delay"}, true, 300},
      {"text after the member is ignored", {"tasks", "[mac_id=23] delay and more"}, true, 300},
      {"a text that converts", {"tasks", "[mac_id=23] repeat"}, true, 50},
      {"a field holding a whole real", {"tasks", "[mac_id=24] delay"}, true, 10},
      {"low 32 bits of a large number", {"tasks", "[mac_id=23] big_only"}, true, 77},
      {"a field by text", {"tasks", "[name=shrink] delay"}, true, 10},
      {"text compared with case", {"tasks", "[name=Shrink] delay"}, false, 0},
      {"a space inside the brackets", {"tasks", "[mac_id= 23] delay"}, false, 0},
      {"a hyphen in the field value", {"tasks", "[name=a-b] mac_id"}, false, 0},
      {"a boolean field never matches", {"tasks", "[mac_id=1] delay"}, false, 0},
      {"null member counts as missing", {"tasks", "[name=first] delay"}, false, 0},
      {"nested selectors", {"tasks", "[mac_id=23] mac_params", "[name=step] value"}, true, 4},
      {"a missing member step", {"info", "missing"}, false, 0},
      {"plain members", {"info", "count"}, true, 3},
  };
  for (const Row& row : rows) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the row.
    bool found = !row.found;
    EXPECT_EQ(intValueFromJsonDocument(document_, row.path, found), row.value) << row.what;
    EXPECT_EQ(found, row.found) << row.what;
  }
}

TEST_F(KeyPathTest, ValuesOfEachKind) {
  bool found = false;
  EXPECT_EQ(stringValueFromJsonDocument(document_, {"info", "name"}, found), "Sketcher");
  EXPECT_TRUE(found);
  EXPECT_TRUE(boolValueFromJsonDocument(document_, {"tasks", "[mac_id=23] mac_params", "[name=ratchet] value"}, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(stringValueFromJsonDocument(document_, {"tasks", "[mac_id=25] label"}, found), "Grow");
}

TEST_F(KeyPathTest, AccessErrorsRaise) {
  struct Row {
    const char* what;
    KeyPath path;
    const char* error;
  };
  // A missing member is reported through the flag, but a step applied to the wrong kind of value
  // raises. The empty path takes no step, so the conversion meets the root object itself.
  const Row rows[] = {
      {"an empty path on an object root", {}, "Get() does not work with object types"},
      {"an object at the end", {"tasks", "[mac_id=25] info"}, "Get() does not work with object types"},
      {"a selector on an object", {"info", "[name=x] y"}, "begin() only works with array types"},
      {"a member step on an array", {"tasks", "name"}, "HasMember(\"name\") only works with objects"},
  };
  for (const Row& row : rows) {
    bool found = false;
    try {
      intValueFromJsonDocument(document_, row.path, found);
      // Reached only when the call above returned normally.
      ADD_FAILURE() << row.what << ": no error";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), row.error) << row.what;
    }
  }
  bool found = false;
  // The text "Sketcher" is no number and raises, unlike the text "50" in the table of steps, which
  // converts.
  EXPECT_THROW(intValueFromJsonDocument(document_, {"info", "name"}, found), Exception);
}

TEST_F(KeyPathTest, SelectorThatSelectsNothingGivesTheValueBack) {
  const RapidJsonValue tasks(&document_.Wrapped()["tasks"], false);
  bool matched = true;
  // Addresses are compared, not contents: without a match the caller gets the very value it passed
  // in, so the flag alone tells the two outcomes apart.
  EXPECT_EQ(&JsonValueMatchingPredicate(tasks, "not a selector", matched).Wrapped(), &tasks.Wrapped());
  EXPECT_FALSE(matched);
  EXPECT_EQ(&JsonValueMatchingPredicate(tasks, "[mac_id=99] delay", matched).Wrapped(), &tasks.Wrapped());
  EXPECT_FALSE(matched);
  EXPECT_EQ(JsonValueMatchingPredicate(tasks, "[mac_id=25] label", matched).Get<std::string>(), "Grow");
  EXPECT_TRUE(matched);
}

}  // namespace
}  // namespace plugin_test
