// Assignment lists read from a folder the test writes (inclusions, removals, defaults,
// short lists, a missing list, a list that includes itself), the merge of further
// entries, and the shipped lists: every list the agent's defaults name reads cleanly, and
// every model's default task of each control is among the tasks its popup lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentListReader.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentMergeUtility.h"
#include "Mac/PreferencePane/Assignment/Lists/OfferedAssignments.h"
#include "Mac/PreferencePane/tests/ScriptedAgentBus.h"
#include "Platform/plist/File.h"

namespace prefpane::testing {
namespace {

// Writes small property lists, reads them back through the list reader and compares task ids,
// flags and log lines; then feeds hand-made entries to the merge, and last runs the reader over
// the shipped lists. The fixture's helpers form one path: tasks() builds the array, write() stores
// it under a name, read() loads that name, and ids() or entryOf() picks the result apart. The
// mappings turn task names into ids and are the same for written and shipped lists. A log capture
// has to exist before the read whose lines it checks.
TaskIdMappings mappings() { return TaskIdMappings::defaultsForDeviceType(3); }
// The callback that localizes names. It only puts "T:" in front, so a test can tell a name that
// went through it ("T:Forward") from a raw one.
std::string upper(const std::string& name) { return "T:" + name; }

// Each test gets a new folder and a reader on it, so lists written by one test are not seen by
// another.
class AssignmentLists : public ::testing::Test {
 protected:
  // A fatal assertion leaves only the function it stands in: if the write fails, the test is
  // marked failed but runs on with the list missing.
  void write(const std::string& name, plist::Dictionary list) {
    ASSERT_TRUE(plist::writePropertyListFile(folder.path() / (name + ".plist"), list).ok());
  }
  // Items are task names, with two special forms: "-Name" removes a task already listed, and
  // "@Name" includes the list of that name at this place.
  static plist::Value tasks(std::initializer_list<const char*> items) {
    plist::Array array;
    for (const char* item : items) array.push_back(item);
    return array;
  }
  // Without a default task from the caller, the default named by the lists themselves applies.
  plist::Array read(const std::string& name, std::optional<std::string> defaultTask = std::nullopt) {
    return reader.listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(name, defaultTask, mappings(),
                                                                                       upper);
  }
  // Precondition: each entry has a "taskId", since the lookup is dereferenced unchecked. An id
  // that is no integer shows up as -1.
  static std::vector<std::int64_t> ids(const plist::Array& entries) {
    std::vector<std::int64_t> out;
    for (const plist::Value& e : entries) out.push_back(e.get("taskId")->integerOr(-1));
    return out;
  }
  // Returns the first entry of the task, so a second entry of the same task has to be reached by
  // index. The reference points into the caller's array, which must outlive it. If nothing
  // matches, the test fails but goes on with a static empty dictionary, which keeps the reference
  // valid.
  static const plist::Dictionary& entryOf(const plist::Array& entries, std::int64_t task) {
    for (const plist::Value& e : entries)
      if (e.get("taskId")->integerOr(-1) == task) return *e.asDict();
    static plist::Dictionary none;
    ADD_FAILURE() << "no entry of task " << task;
    return none;
  }

  corv::testing::TempDir folder;
  // Members are initialized in the order of declaration, so the folder has to stand above the
  // reader that takes its path.
  AssignmentListReader reader{folder.path()};
};

TEST_F(AssignmentLists, InclusionsAndRemovalsInOrder) {
  write("Media", {{"categoryName", "Media"}, {"tasks", tasks({"PlayPause", "Mute", "Copy"})}});
  // Items are handled from left to right, so a removal sees only what stands before it. When
  // "-Copy" is reached the ids are 61, 4, 3, 801, 801; afterwards they are 61, 4, 3, and the final
  // Mute adds the second 3.
  write("Outer", {{"categoryName", "Main"},
                  {"tasks", tasks({"-Mute", "Forward", "@Media", "Copy", "-Copy", "NoSuchTask", "-NoSuchTask",
                                   "Mute"})}});
  CapturedLog log;
  const plist::Array entries = read("Outer");
  // The first removal finds nothing; "-Copy" drops both Copy entries (the included and the
  // repeated one); Mute is listed again, a second entry.
  ASSERT_EQ(ids(entries), (std::vector<std::int64_t>{61, 4, 3, 3}));
  // Only Copy is recorded as removed. Mute (3) is not, although the list contains "-Mute".
  EXPECT_EQ(reader.removedTasks(), (std::set<std::int64_t>{801}));
  EXPECT_EQ(entryOf(entries, 4).getString("category"), "Media") << "the file that lists it";
  // Taken by index, because entryOf() would give the first Mute, which came from Media.
  EXPECT_EQ(entries[3].asDict()->getString("category"), "Main");
  EXPECT_EQ(entryOf(entries, 61).getString("localizedTaskName"), "T:Forward");
  EXPECT_TRUE(log.has(1, "Could not find task Id for task name: NoSuchTask"));
  EXPECT_TRUE(log.has(1, "Could not find task Id to remove for task name: NoSuchTask"));
}

TEST_F(AssignmentLists, DefaultsLastTasksAndShortListsOfNestedLists) {
  // Inner supplies everything Outer leaves out: the default task PlayPause (4) and the last task
  // Mute (3). Its short list must have no effect once it is included in a list that has its own.
  write("Inner", {{"tasks", tasks({"Mute", "PlayPause", "@Deeper"})},
                  {"defaultTask", "PlayPause"},
                  {"lastTask", "Mute"},
                  {"shortList", tasks({"Copy"})}});
  write("Deeper", {{"tasks", tasks({"Cut"})}});
  // Places in the short list count from 1: "@Inner" gives priority 1 to Inner's own tasks, and
  // Forward gets 2. The included tasks take the place of "@Inner" in the order, which gives 61,
  // then 3, 4 and 802, then 801.
  write("Outer", {{"tasks", tasks({"Forward", "@Inner", "Copy"})}, {"shortList", tasks({"@Inner", "Forward"})}});

  struct Case {
    const char* name;
    std::optional<std::string> callerDefault;
    std::int64_t defaultTask;
  };
  for (const Case& c : {Case{"the list's own default (from the nested list)", std::nullopt, 4},
                        Case{"the caller's default wins", "Forward", 61}}) {
    SCOPED_TRACE(c.name);
    const plist::Array entries = read("Outer", c.callerDefault);
    ASSERT_EQ(ids(entries), (std::vector<std::int64_t>{61, 3, 4, 802, 801}));
    const plist::Dictionary& def = entryOf(entries, c.defaultTask);
    EXPECT_TRUE(def.getBool("default"));
    // The default entry carries neither a last flag nor a priority, even if the short list names
    // it: Forward has place 2 there, yet loses the priority when the caller makes it the default.
    EXPECT_FALSE(def.contains("last"));
    EXPECT_FALSE(def.contains("recommendedPriority"));
    // The outer short list wins over the inner one: "@Inner" (place 1) recommends what
    // Inner names itself, not what it takes from Deeper.
    if (c.defaultTask != 3) { EXPECT_EQ(entryOf(entries, 3).getInteger("recommendedPriority", -1), 1); }
    // The fallback of -1 separates a stored 0 from an absent key, so this also checks that tasks
    // outside the short list get an explicit 0.
    EXPECT_EQ(entryOf(entries, 802).getInteger("recommendedPriority", -1), 0);
    EXPECT_EQ(entryOf(entries, 801).getInteger("recommendedPriority", -1), 0) << "Inner's own short list is not used";
    if (c.defaultTask != 61) { EXPECT_EQ(entryOf(entries, 61).getInteger("recommendedPriority", -1), 2); }
    // Mute is Inner's last task, Outer giving none.
    EXPECT_TRUE(entryOf(entries, 3).getBool("last") || c.defaultTask == 3);
    EXPECT_FALSE(entryOf(entries, 801).getBool("last"));
  }
}

TEST_F(AssignmentLists, MissingAndSelfIncludingListsGiveNoEntriesAndAnError) {
  // Reading "@Loop" inside Loop adds nothing and logs an error, but the tasks around it are kept:
  // Copy (801) and Cut (802).
  write("Loop", {{"tasks", tasks({"Copy", "@Loop", "Cut"})}});
  struct Case {
    const char* list;
    std::vector<std::int64_t> ids;
    const char* error;
  };
  for (const Case& c : {Case{"Absent", {}, "Assignment list not found at: "},
                        Case{"../Loop", {}, "Assignment list not found at: "},
                        Case{"Loop", {801, 802}, "includes itself"}}) {
    SCOPED_TRACE(c.list);
    CapturedLog log;
    EXPECT_EQ(ids(read(c.list)), c.ids);
    // A list that is missing or includes itself is logged at level 0, while an unknown task name
    // is logged at level 1.
    EXPECT_TRUE(log.has(0, c.error));
  }
}

TEST(AssignmentMerge, CategoriesAndItemsAreNumberedAndSorted) {
  // Leaves the "categoryIndex" key out altogether when no index is given, since the merge treats
  // an absent index differently from a given one.
  auto entry = [](const char* category, std::int64_t task, std::optional<std::int64_t> index = std::nullopt) {
    plist::Dictionary e{{"category", category}, {"taskId", task}};
    if (index) e.set("categoryIndex", *index);
    return plist::Value(e);
  };
  // Turns each entry into task id, category index and item index. 99 marks an absent key; no
  // expected numbering uses that value.
  auto numbers = [](const plist::Array& entries) {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> out;
    for (const plist::Value& e : entries)
      out.emplace_back(e.get("taskId")->integerOr(0), e.get("categoryIndex") ? e.get("categoryIndex")->integerOr(0) : 99,
                       e.get("itemIndex") ? e.get("itemIndex")->integerOr(0) : 99);
    return out;
  };
  using N = std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>;
  struct Case {
    const char* name;
    plist::Array additional;
    N expected;
  };
  // The target holds tasks 1 and 2 in A, 9 in recommended and 3 in B. After a merge A is category
  // 1 and B is 2. A new category given -1 goes below them as 3; new ones given 0 go above, T1 at 0
  // and the later T2 at -1. Recommended entries get -10 whatever index they bring. As
  // "recommended" is a replaced category, 9 is gone from each merge that adds something, even if
  // nothing new is recommended.
  const Case cases[] = {
      {"nothing further: the target stays as it was, unnumbered", {}, N{{1, 99, 99}, {2, 99, 99}, {3, 99, 99}, {9, 99, 99}}},
      {"a new category at the bottom", {entry("New", 7, -1)}, N{{1, 1, 1}, {2, 1, 2}, {3, 2, 1}, {7, 3, 1}}},
      {"two top categories, the later above", {entry("T1", 7, 0), entry("T2", 8, 0)},
       N{{8, -1, 1}, {7, 0, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 1}}},
      {"into an existing category, after its entries", {entry("A", 7)}, N{{1, 1, 1}, {2, 1, 2}, {7, 1, 3}, {3, 2, 1}}},
      {"the further recommended entries come first", {entry("recommended", 7, 5)},
       N{{7, -10, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the merge changes the target in place.
    plist::Array target{entry("A", 1), entry("A", 2), entry("recommended", 9), entry("B", 3)};
    // With nothing to add, entry 9 survives and no entry gets numbers. Both sides are compared in
    // order of task id, so this case says nothing about the order of the target.
    if (c.additional.empty()) {
      std::swap(target[2], target[3]);
      AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(c.additional, target,
                                                                                           {"recommended"});
      std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> got = numbers(target);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.expected);
      continue;
    }
    AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(c.additional, target,
                                                                                         {"recommended"});
    // Here the order counts too: the merged array must already be sorted by category index and
    // then by item index.
    EXPECT_EQ(numbers(target), c.expected);
  }
}

TEST(AssignmentMerge, ANewCategoryWithoutAnIndexIsLoggedAndPlacedAtMinusOne) {
  CapturedLog log;
  // Task 2 has no category, which causes the first of the two errors; the new category X without
  // an index causes the second.
  plist::Array target{plist::Value::dict({{"category", "A"}, {"taskId", 1}}), plist::Value::dict({{"taskId", 2}})};
  AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(
      {plist::Value::dict({{"category", "X"}, {"taskId", 3}})}, target, {"recommended"});
  EXPECT_TRUE(log.has(0, "without a category specified!"));
  EXPECT_TRUE(log.has(0, "no category index specified!"));
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[0].get("taskId")->integerOr(0), 3);
  // A given index of -1 means the bottom, but a missing one is stored as -1 and sorts as such, so
  // the new entry comes before category A.
  EXPECT_EQ(target[0].get("categoryIndex")->integerOr(0), -1);
  EXPECT_FALSE(target[0].asDict()->contains("itemIndex"));
}

// The shipped lists: every list that the agent's defaults name exists and reads without
// an error or an unknown task.
TEST(ShippedAssignmentLists, EveryListTheAgentsDefaultsNameReadsCleanly) {
  std::set<std::string> names;
  // Searches the raw text, so it finds a list name at any depth without walking the dictionaries;
  // only white space may stand between key and string.
  const std::regex named("<key>assignmentList</key>\\s*<string>([^<]*)</string>");
  for (const auto& file : std::filesystem::directory_iterator(CORV_AGENT_GOLDEN_DIR)) {
    std::ifstream in(file.path());
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) names.insert((*it)[1]);
  }
  // Without this lower bound, an empty folder or a pattern that matches nothing would let the loop
  // below pass without checking a list.
  ASSERT_GT(names.size(), 50u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CapturedLog log;
    AssignmentListReader reader{CORV_ASSIGNMENT_LISTS_DIR};
    const plist::Array entries = reader.listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
        name, std::nullopt, mappings(), upper);
    EXPECT_FALSE(entries.empty());
    // Levels 0 and 1 are those of missing lists and unknown task names, so a line at either level
    // fails the list.
    for (const auto& line : log.lines) EXPECT_GT(line.level, 1u) << line.text;
  }
}

// Every control of every model the agent knows: the task the agent gives it by default is
// one the control's popup lists, from its named list or from its offer. A default missing
// from its list left the popup with nothing to select when it opened.
TEST(ShippedAssignmentLists, EveryModelsDefaultTaskIsListedForItsControl) {
  // One control found in the defaults: the file and key path that lead to it, for the failure
  // message, the task it has now, and the ids its popup would list.
  struct Control {
    std::string where;
    std::int64_t current;
    std::vector<std::int64_t> listed;
  };
  std::vector<Control> controls;
  const TaskIdMappings names = mappings();
  AssignmentListReader reader{CORV_ASSIGNMENT_LISTS_DIR};
  // A std::function rather than an auto lambda, because the body calls itself by name.
  std::function<void(const plist::Dictionary&, const std::string&)> walk = [&](const plist::Dictionary& d,
                                                                              const std::string& where) {
    const plist::Value* current = d.get("currentAssignment");
    const plist::Value* list = d.get("assignmentList");
    const plist::Dictionary* offer = d.getDict("assignments");
    const plist::Value* defaultTask = d.get("defaultTask");
    // A gesture-settings entry (its source control named) is edited by the gesture editor,
    // not by a task popup.
    if (current && current->readInteger() && ((list && list->asString()) || offer) && !d.contains("sourceControlID")) {
      plist::Array entries;
      // A named list takes precedence over an offer in the same dictionary; the offer is used only
      // when no list is named.
      if (list && list->asString())
        entries = reader.listFromAssignmentListDefaultTaskTaskIdMappingsLocalizedStringForKey(
            *list->asString(),
            defaultTask && defaultTask->asString() ? std::optional<std::string>(*defaultTask->asString()) : std::nullopt,
            names, upper);
      else
        entries = entriesOfOfferedAssignments(*offer, names, upper);
      Control c{where, *current->readInteger(), {}};
      for (const plist::Value& e : entries) c.listed.push_back(e.get("taskId") ? e.get("taskId")->integerOr(-1) : -1);
      controls.push_back(std::move(c));
    }
    // Goes on into nested dictionaries even after this one was taken as a control, extending the
    // path by each key. Arrays are not entered.
    for (const auto& entry : d)
      if (const plist::Dictionary* inner = entry.value.asDict()) walk(*inner, where + "/" + entry.key);
  };
  std::size_t models = 0;
  for (const auto& file : std::filesystem::directory_iterator(CORV_AGENT_GOLDEN_DIR)) {
    if (file.path().extension() != ".plist") continue;
    auto defaults = plist::readPropertyListFile(file.path());
    ASSERT_TRUE(defaults.ok()) << file.path();
    ASSERT_TRUE(defaults.value().asDict()) << file.path();
    walk(*defaults.value().asDict(), file.path().stem().string());
    ++models;
  }
  // Both lower bounds keep the final loop from passing because too few files or controls were
  // found.
  ASSERT_GT(models, 50u);
  ASSERT_GT(controls.size(), 200u);
  for (const Control& c : controls) {
    // One emoji row stands for the four emoji tasks, and a row for each task of a name
    // that several ids share.
    const bool emoji = c.current >= 217 && c.current <= 220;
    const std::optional<std::string> name = names.nameForTaskId(c.current);
    // A task counts as listed by its own id, by the emoji row (218 is satisfied by 627), or by
    // another id with the same name. The test of the name comes first because two ids without a
    // name would otherwise compare equal.
    const bool listed = std::any_of(c.listed.begin(), c.listed.end(), [&](std::int64_t t) {
      return t == c.current || (emoji && t == 627) || (name && names.nameForTaskId(t) == name);
    });
    EXPECT_TRUE(listed) << c.where << ": default task " << c.current << " not among "
                        << ::testing::PrintToString(c.listed);
  }
}

}  // namespace
}  // namespace prefpane::testing
