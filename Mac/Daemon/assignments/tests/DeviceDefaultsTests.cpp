// The per-device tables and their builder on device objects of each registered model:
// invariants every model's merged defaults keep, and the literal cases of the models.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string_view>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"
#include "Mac/Daemon/assignments/QB1B04V2_BasicMouseImplementation.h"
#include "Mac/Daemon/assignments/QB1B04_Dev6542Implementation.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/assignments/tests/PerDeviceTestSupport.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Platform/plist/PropertyList.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/TiedChild.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"

// Handed to the spawned Python process, which thereby runs in the test's own environment.
extern char** environ;

namespace assignments {
namespace {

using testing::registeredRow;
using testing::TraceRecorder;

using testing::Instance;
using testing::makeInstance;

// A model the row's class serves; a made-up mouse model for a class that serves a device
// type rather than models.
std::uint32_t aModelOf(const PerDeviceClassRow& row) { return row.modelIds.empty() ? 0x4054 : row.modelIds.front(); }

// Merges like the device object does: new keys as they come, dictionaries on both sides
// merged, the first value of a key otherwise.
void mergeMissing(plist::Dictionary& into, const plist::Dictionary& from) {
  for (const auto& entry : from) {
    // The pointer leads into the target, so nested dictionaries are extended in place. Merging {a:
    // {x: 2, y: 3}, b: 4} into {a: {x: 1}} gives {a: {x: 1, y: 3}, b: 4}: the present x stays,
    // while y and b are added.
    plist::Value* own = into.get(entry.key);
    if (!own) {
      into.set(entry.key, entry.value);
    } else if (own->isDict() && entry.value.isDict()) {
      mergeMissing(*own->asDict(), *entry.value.asDict());
    }
  }
}

// Every model's defaults merged over the classes that accept it, in pseudo-id order.
std::map<std::uint32_t, plist::Dictionary> mergedDefaultsByModel() {
  std::vector<const PerDeviceClassRow*> rows = registeredPerDeviceClasses();
  // The order decides the result, since mergeMissing() keeps the first value of a key: where two
  // classes accept one model, the class with the lower pseudo-id wins.
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->pseudoId < b->pseudoId; });
  std::map<std::uint32_t, plist::Dictionary> byModel;
  for (const auto* row : rows) {
    for (std::uint32_t model : row->modelIds) {
      auto instance = makeInstance(*row, model);
      // The model's entry is created only when a class answers, so a model whose classes all give
      // no defaults is absent from the map, while one that got an empty dictionary is present.
      if (auto defaults = instance.implementation->defaultFeatureSettings(nullptr))
        mergeMissing(byModel[model], *defaults);
    }
  }
  return byModel;
}

// The models' own exceptions: gesture-settings ids named but not built, Fn keys not built.
const std::map<std::uint32_t, std::set<std::string>>& namedButNotBuilt() {
  // Keyed by model, then by the control key exactly as the merged defaults spell it, in lower-case
  // hex. The same list serves both checks that use it: the targets of the gesture-settings map and
  // the controls of the Fn group. A control that a model starts to build should leave this list,
  // because a listed key is not checked at all.
  static const std::map<std::uint32_t, std::set<std::string>> exceptions{
      {0xEB020, {"0x4f4e"}},
      {0x6B025, {"0x4f4f"}},
      {0x2B02D, {"0x4f4f"}},
      {0x44094, {"0x4f4f"}},
      {0x4406D, {"0x2762", "0x4e84", "0x4ee8", "0x4f4c", "0x4f4d"}},
  };
  return exceptions;
}

bool isNotBuiltException(std::uint32_t model, const std::string& key) {
  auto found = namedButNotBuilt().find(model);
  return found != namedButNotBuilt().end() && found->second.count(key) != 0;
}

// A built offer: more than the one entry of a fixed task.
bool isBuiltOffer(const plist::Dictionary& assignments) { return assignments.size() > 1; }

// Checks that one task of the offer is flagged as default and that the recommended priorities,
// once sorted, run 1, 2, 3 without gap or repeat. Priorities 3, 1, 2 pass; 1, 3 fail at the second
// place, where 2 is expected. An offer without priorities passes. A failed ASSERT leaves this
// helper but not the test that called it.
void checkOffer(const plist::Dictionary& offer, const std::string& where) {
  SCOPED_TRACE(where);
  int defaults = 0;
  std::vector<std::int64_t> ranks;
  for (const auto& task : offer) {
    const plist::Dictionary* entry = task.value.asDict();
    ASSERT_TRUE(entry) << task.key;
    if (entry->getBool("default")) ++defaults;
    if (entry->contains("recommendedPriority")) ranks.push_back(entry->getInteger("recommendedPriority"));
  }
  EXPECT_EQ(defaults, 1);
  std::sort(ranks.begin(), ranks.end());
  for (std::size_t i = 0; i < ranks.size(); ++i) EXPECT_EQ(ranks[i], static_cast<std::int64_t>(i + 1));
}

TEST(PerDeviceDefaults, EveryPseudoIdIsRegisteredOnceAndBasesNever) {
  std::set<int> ids;
  for (const auto* row : registeredPerDeviceClasses()) {
    EXPECT_GE(row->pseudoId, 0x6502) << row->className;
    EXPECT_LE(row->pseudoId, 0x6545) << row->className;
    // insert() reports false for an id already in the set, so two rows sharing a pseudo-id fail
    // here, with the name of the second one.
    EXPECT_TRUE(ids.insert(row->pseudoId).second) << row->className;
    EXPECT_NE(row->className, basicMouseClass().className);
  }
  EXPECT_GE(ids.size(), 2u);
  // The shared base class claims no model of its own; other tests therefore build it from its row
  // directly and pick the model themselves.
  EXPECT_TRUE(basicMouseClass().modelIds.empty());
}

TEST(PerDeviceDefaults, MergedDefaultsOfEveryModelKeepTheirInvariants) {
  // Lower-case hex with two digits or more: "0x0a" and "0xff01" match, "0xa" and "0x0A" do not.
  // Keys are looked up as text, so another spelling of the same number would be another key.
  const std::regex keyPattern("^0x[0-9a-f]{2,}$");
  const auto byModel = mergedDefaultsByModel();
  // Without this the loop below would pass on an empty map and check nothing.
  ASSERT_FALSE(byModel.empty());
  for (const auto& [model, defaults] : byModel) {
    SCOPED_TRACE(::testing::Message() << "model 0x" << std::hex << model);
    const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
    if (!preferences) {
      // A model whose classes give no control defaults (its buttons' class is elsewhere,
      // or it has only touch settings): nothing names a control either.
      EXPECT_FALSE(defaults.contains("ControlIDToGestureSettingsControlID"));
      EXPECT_FALSE(defaults.contains("settingsGroups"));
      continue;
    }
    for (const auto& entry : *preferences) {
      EXPECT_TRUE(std::regex_match(entry.key, keyPattern)) << entry.key;
      const plist::Dictionary* control = entry.value.asDict();
      ASSERT_TRUE(control);
      // A "sourceControlID" marks a gesture-settings entry. Its "assignments" are gesture sets,
      // not tasks, so the rule of one default does not apply to them and they are checked through
      // their custom set instead.
      const bool gestureSettings = control->contains("sourceControlID");
      // Controls with no "assignments" dictionary, such as those that name an assignment list, and
      // fixed controls with a single task are passed over: neither carries an offer with a default
      // and priorities to check.
      if (const plist::Dictionary* offer = control->getDict("assignments");
          !gestureSettings && offer && isBuiltOffer(*offer)) {
        for (const auto& task : *offer) EXPECT_TRUE(std::regex_match(task.key, keyPattern)) << task.key;
        checkOffer(*offer, entry.key);
      }
      // A gesture-settings entry: the custom set's offer, when built, is a well-formed offer.
      if (gestureSettings) {
        const plist::Dictionary* custom = control->getDict("assignments")->getDict("0x1f4");
        ASSERT_TRUE(custom) << entry.key;
        // The custom set has no "assignments" when its row names a list, so a missing offer is
        // accepted here.
        if (const plist::Dictionary* offer = custom->getDict("assignments")) checkOffer(*offer, entry.key + " custom");
      }
    }
    if (const plist::Dictionary* map = defaults.getDict("ControlIDToGestureSettingsControlID")) {
      for (const auto& entry : *map) {
        EXPECT_TRUE(std::regex_match(entry.key, keyPattern)) << entry.key;
        char key[16];
        // The map holds its targets as integers while preferences are keyed by text, so the number
        // is spelled as a key first: 10082 becomes "0x2762". A value that is not an integer
        // becomes "0x0000".
        std::snprintf(key, sizeof key, "0x%04llx", static_cast<unsigned long long>(entry.value.readInteger().value_or(0)));
        if (!isNotBuiltException(model, key)) {
          EXPECT_TRUE(preferences->contains(key)) << key;
        }
      }
    }
    if (const plist::Dictionary* fn = defaults.getDict("settingsGroups")) {
      // The Fn group nests its controls under the same "controlIDPreferences" key as the top
      // level. A control named there must also have an ordinary entry, unless the model is listed
      // as an exception.
      const plist::Dictionary* settings = fn->getDict("Fn")->getDict("settings")->getDict("controlIDPreferences");
      ASSERT_TRUE(settings);
      for (const auto& entry : *settings) {
        EXPECT_TRUE(std::regex_match(entry.key, keyPattern)) << entry.key;
        if (!isNotBuiltException(model, entry.key)) {
          EXPECT_TRUE(preferences->contains(entry.key)) << entry.key;
        }
      }
    }
  }
}

TEST(PerDeviceDefaults, ExcludedTasksAreAbsentFromEachControlsOffer) {
  for (const auto* row : registeredPerDeviceClasses()) {
    if (!row->defaults) continue;
    auto instance = makeInstance(*row, aModelOf(*row));
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    ASSERT_TRUE(defaults);
    for (const auto& control : row->defaults->controls) {
      // Only controls of this form get an offer built from the task registry, from which excluded
      // tasks can be absent; the other forms carry a fixed task or a list name.
      if (control.form != ControlForm::Offered) continue;
      char key[16];
      std::snprintf(key, sizeof key, "0x%02x", control.controlId);
      const plist::Dictionary* offer = defaults->getDict("controlIDPreferences")->getDict(key)->getDict("assignments");
      ASSERT_TRUE(offer) << row->className << " " << key;
      for (std::int32_t excluded : control.excluded) {
        // The buffer is reused for the task's key, which is fine because the offer was already
        // looked up with the control's key. Task 156 becomes "0x9c", the spelling the offer uses.
        std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(excluded));
        EXPECT_FALSE(offer->contains(key)) << row->className << " offers " << key;
      }
    }
  }
}

TEST(PerDeviceDefaults, TwoCallsGiveEqualIndependentDictionaries) {
  for (const auto* row : registeredPerDeviceClasses()) {
    auto instance = makeInstance(*row, aModelOf(*row));
    // Settings that already hold control 0x52, though empty. The answer has to be the same as for
    // null: defaults do not depend on what the device has stored.
    plist::Dictionary existing{{"controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary()}}}};
    auto first = instance.implementation->defaultFeatureSettings(nullptr);
    auto second = instance.implementation->defaultFeatureSettings(&existing);
    if (!row->defaults && !first) {
      // A class without defaults answers none, whatever the argument.
      EXPECT_FALSE(second) << row->className;
      continue;
    }
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second) << row->className;
    // Emptying the first answer must leave the second as it was. The fresh third answer below then
    // shows that the change did not reach anything the class keeps between calls either.
    first->set("controlIDPreferences", plist::Dictionary());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*second, *instance.implementation->defaultFeatureSettings(nullptr));
  }
}

TEST(PerDeviceDefaults, KeysAreLowerCaseHexWithAtLeastTwoDigits) {
  // The ids cover padding (10 becomes "0x0a"), two, three and four digits, and letters, which have
  // to come out in lower case (65281 becomes "0xff01").
  const struct {
    std::uint32_t id;
    const char* key;
  } cases[] = {{10, "0x0a"}, {266, "0x10a"}, {65281, "0xff01"}, {10082, "0x2762"}, {20303, "0x4f4f"}, {215, "0xd7"}};
  for (const auto& c : cases) {
    // One id is put in all four places that become keys: the gesture-settings map, the control,
    // the control's fixed task and the Fn group. A single table thus shows that they are spelled
    // alike.
    DeviceDefaultsTable table{.gestureSettingsOfControl = {{c.id, c.id}},
                              .controls = {{.controlId = c.id, .form = ControlForm::Fixed, .defaultTask =
                                                static_cast<std::int32_t>(c.id)}},
                              .fnGroup = {{c.id, 0}}};
    // Declared before the device, whose wiring is built on it, so that it is destroyed after the
    // device.
    const agent_testing::TemporarySettingsStore settings;
    auto device =
        QBDravikDevice::initWithPidUnitId(0x6B01B, 1, agent_testing::gestureTaskRegistryDeviceWiring(*settings));
    auto defaults = DeviceDefaultsBuilder(device.get()).defaultSettings(table);
    EXPECT_TRUE(defaults.getDict("ControlIDToGestureSettingsControlID")->contains(c.key)) << c.key;
    const plist::Dictionary* control = defaults.getDict("controlIDPreferences")->getDict(c.key);
    ASSERT_TRUE(control) << c.key;
    EXPECT_TRUE(control->getDict("assignments")->contains(c.key)) << c.key;
    EXPECT_TRUE(defaults.getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict(
        "controlIDPreferences")->contains(c.key));
  }
}

TEST(PerDeviceDefaults, GestureSettingsEntriesOfferTheSetsInOrder) {
  const agent_testing::TemporarySettingsStore settings;
  auto device =
      QBDravikDevice::initWithPidUnitId(0x6B01B, 1, agent_testing::gestureTaskRegistryDeviceWiring(*settings));
  const DeviceDefaultsBuilder builder(device.get());
  // The Fn variant has one set more than the plain one, and it comes after the custom set 0x1f4.
  // Naming a custom list changes what the custom set contains, not which sets there are.
  const struct {
    GestureVariant variant;
    const char* list;
    std::vector<std::string> sets;
  } cases[] = {
      {GestureVariant::Plain, "", {"0x190", "0x191", "0x192", "0x193", "0x194", "0x1f4"}},
      {GestureVariant::Fn, "", {"0x190", "0x191", "0x192", "0x193", "0x194", "0x1f4", "0x196"}},
      {GestureVariant::Plain, "someCustomList", {"0x190", "0x191", "0x192", "0x193", "0x194", "0x1f4"}},
  };
  for (const auto& c : cases) {
    GestureSettingsRow row{.gestureSettingsId = 10082, .controlId = 82, .name = "MiddleButton",
                           .variant = c.variant, .customList = c.list};
    plist::Value entry = builder.gestureSettingsEntry(row);
    // 400 is 0x190, the first of the sets.
    EXPECT_EQ(entry.asDict()->getInteger("currentAssignment"), 400);
    const plist::Dictionary* sets = entry.asDict()->getDict("assignments");
    ASSERT_TRUE(sets);
    // keys() gives the keys in their stored order, so this compares the sequence of the sets and
    // not just their presence. The "order" numbers checked next count from 1 in the same sequence:
    // 0x190 has 1, 0x1f4 has 6 and, in the Fn variant, 0x196 has 7.
    EXPECT_EQ(sets->keys(), c.sets);
    for (std::size_t i = 0; i < c.sets.size(); ++i)
      EXPECT_EQ(sets->getDict(c.sets[i])->getInteger("order"), static_cast<std::int64_t>(i + 1));
    const plist::Dictionary* custom = sets->getDict("0x1f4");
    EXPECT_EQ(custom->getDict("currentAssignments")->keys(),
              (std::vector<std::string>{"left", "right", "up", "down", "button"}));
    // A custom set holds either the name of a list or a built offer, not both. In a built offer,
    // task 0x00 is the default.
    if (*c.list) {
      EXPECT_EQ(custom->getString("assignmentList"), c.list);
      EXPECT_FALSE(custom->contains("assignments"));
    } else {
      EXPECT_FALSE(custom->contains("assignmentList"));
      EXPECT_TRUE(custom->getDict("assignments")->getDict("0x00")->getBool("default"));
    }
  }
}

TEST(PerDeviceDefaults, BasicMouseGivesTwoKeysAndItsCorrections) {
  auto instance = makeInstance(basicMouseClass(), 0x44057);
  auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
  ASSERT_TRUE(defaults);
  // Compares the complete key list, so a further top-level key, such as a settings group, would
  // fail here.
  EXPECT_EQ(defaults->keys(), (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences"}));
  const plist::Dictionary* middle = defaults->getDict("controlIDPreferences")->getDict("0x52");
  EXPECT_EQ(middle->getString("name"), "MiddleButton");
  EXPECT_EQ(middle->getInteger("currentAssignment"), 58);
  EXPECT_EQ(middle->getDict("assignments")->getDict("0x96")->getInteger("recommendedPriority"), 1);
  EXPECT_EQ(middle->getDict("assignments")->getDict("0x9c")->getInteger("recommendedPriority"), 3);
  auto removed = instance.implementation->removedDeviceSettings();
  ASSERT_TRUE(removed);
  // Each removal is a path of keys from the root of the settings to the entry that goes. Task 0xde
  // (222) is taken from the middle button's own offer and from the custom set 0x1f4 of its
  // gesture-settings control 0x2762 (10082).
  EXPECT_EQ(*removed, (plist::Array{plist::Value::array({"controlIDPreferences", "0x52", "assignments", "0xde"}),
                                    plist::Value::array({"controlIDPreferences", "0x2762", "assignments", "0x1f4",
                                                         "assignments", "0xde"})}));
}

TEST(PerDeviceDefaults, StoredTask222GoesBackToTheDefaultTask) {
  const PerDeviceClassRow& row = registeredRow("QB1B04_Dev6514Implementation");
  auto instance = makeInstance(row, 0x6B01B);
  plist::Dictionary stored = *instance.implementation->defaultFeatureSettings(nullptr);
  auto changes = instance.implementation->changedDeviceSettings(stored);
  ASSERT_TRUE(changes);
  // An empty list of changes is still an answer: this class checks stored settings and finds
  // nothing to change in its own defaults. Classes that do not check give no value at all.
  EXPECT_TRUE(changes->empty());

  (*stored["controlIDPreferences"].asDict())["0x52"].set("currentAssignment", 222);
  // With 222 stored for the middle button, one change comes back: a path to the control that ends
  // in a dictionary of the values to write, here the default task 58.
  changes = instance.implementation->changedDeviceSettings(stored);
  ASSERT_TRUE(changes);
  ASSERT_EQ(changes->size(), 1u);
  EXPECT_EQ((*changes)[0], plist::Value::array({"controlIDPreferences", "0x52",
                                                plist::Value::dict({{"currentAssignment", 58}})}));
  auto removed = instance.implementation->removedDeviceSettings();
  ASSERT_TRUE(removed);
  // The count together with the two ends pins the order: the controls' own offers come first,
  // beginning with 0x5b, and the custom sets of the gesture-settings controls last, ending with
  // 0x4f4f.
  EXPECT_EQ(removed->size(), 11u);
  EXPECT_EQ(removed->front(), plist::Value::array({"controlIDPreferences", "0x5b", "assignments", "0xde"}));
  EXPECT_EQ(removed->back(), plist::Value::array({"controlIDPreferences", "0x4f4f", "assignments", "0x1f4",
                                                  "assignments", "0xde"}));
}

TEST(PerDeviceDefaults, ModelCasesOfTheListMouse) {
  const PerDeviceClassRow& row = registeredRow("QB1B04_Dev653CImplementation");
  auto instance = makeInstance(row, 0x6B025);
  auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
  ASSERT_TRUE(defaults);
  const plist::Dictionary* preferences = defaults->getDict("controlIDPreferences");
  EXPECT_EQ(preferences->getDict("0x52")->getInteger("currentAssignment"), 58);
  EXPECT_EQ(preferences->getDict("0xc4")->getInteger("currentAssignment"), 157);
  // This control names a list instead of carrying an offer; the name begins with the model id in
  // hex.
  EXPECT_EQ(preferences->getDict("0xc4")->getString("assignmentList"), "6b025_PivexButtonAssignmentList");
  EXPECT_FALSE(preferences->getDict("0xc4")->contains("defaultTask"));
  // The top level has no entry for 0x4f4f, yet the Fn group below gives it task 403. That is why
  // namedButNotBuilt() lists the key for this model.
  EXPECT_FALSE(preferences->contains("0x4f4f"));
  EXPECT_TRUE(defaults->getBool("virtualHorizontalScroll"));
  // The fallback "absent" tells an empty text that is present from a missing key; both would read
  // as empty otherwise.
  EXPECT_EQ(defaults->getString("currentSettingsGroup", "absent"), "");
  EXPECT_EQ(defaults->getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict(
                "controlIDPreferences")->getDict("0x4f4f")->getInteger("currentAssignment"), 403);
  // Neither correction is answered, which differs from answering with an empty list.
  EXPECT_FALSE(instance.implementation->removedDeviceSettings());
  EXPECT_FALSE(instance.implementation->changedDeviceSettings(*defaults));

  const plist::Dictionary* taskTypes = instance.device->deviceProperties().getDict("buttonTaskAssignments");
  ASSERT_TRUE(taskTypes);
  // 0x3a is 58 and 0x9d is 157, the tasks that the two controls above start with. On this model
  // both are diverted.
  for (const char* task : {"0x3a", "0x9d"})
    EXPECT_EQ(*taskTypes->get(task), plist::Value::dict({{"type", "divert"}})) << task;
}

TEST(PerDeviceDefaults, InstancesAreCountedUnderTheirLogName) {
  const PerDeviceClassRow& row = registeredRow("QB1B04_Dev6514Implementation");
  // The counters belong to the process and not to the test, so the checks are relative to the
  // value found here.
  const int before = QBPerDeviceImplementation::instanceCount(row.logName());
  {
    auto first = makeInstance(row, 0x6B01B);
    auto second = makeInstance(row, 0x6B01B);
    EXPECT_EQ(QBPerDeviceImplementation::instanceCount(row.logName()), before + 2);
  }
  // The inner block has destroyed both instances by now, so the count must be back where it
  // started.
  EXPECT_EQ(QBPerDeviceImplementation::instanceCount(row.logName()), before);
}

TEST(PerDeviceDefaults, ModelsGiveTheirControlsAndNoOthers) {
  // The keys are compared in order, so moving a row within a class's table shows up here. Class
  // QB1B04_Dev6520Implementation builds none of the gesture-settings controls, in line with the
  // five keys that namedButNotBuilt() lists for model 0x4406D. The last two classes differ in
  // their controls (0x53, 0x56, 0xcc against 0xce, 0xcf, 0xd0) but share their gesture-settings
  // controls.
  const struct {
    const char* className;
    std::uint32_t model;
    std::vector<std::string> controlKeys;  // controls and gesture-settings controls, in order
    std::vector<std::string> absent;
    bool currentSettingsGroup;
  } cases[] = {
      {"QB1B04_Dev6507Implementation", 0x44051,
       {"0x5b", "0x5d", "0x52", "0x53", "0x56", "0x2762", "0x4e84", "0x4ee8", "0x4f4c", "0x4f4d"}, {"0xd7"}, false},
      {"QB1B04_Dev652BImplementation", 0x44094, {"0x53", "0x56", "0x52", "0x2762", "0x4e84", "0x4ee8"},
       {"0xd7", "0x4f4f"}, true},
      {"QB1B04_Dev6520Implementation", 0x4406D, {"0x5b", "0x5d", "0x52", "0x53", "0x56"}, {"0x2762"}, true},
      {"QB1B04_Dev650EImplementation", 0x4040, {"0x52"}, {"0x2762"}, false},
      {"QB1B04_Dev6504Implementation", 0x44050, {"0x53", "0x56", "0xcc", "0x52", "0x2762", "0x27d3", "0x4e84", "0x4ee8"},
       {"0xce", "0xcf", "0xd0"}, false},
      {"QB1B04_Dev6506Implementation", 0x1B016, {"0xce", "0xcf", "0xd0", "0x52", "0x2762", "0x27d3", "0x4e84", "0x4ee8"},
       {"0x53", "0x56", "0xcc"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto instance = makeInstance(registeredRow(c.className), c.model);
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->getDict("controlIDPreferences")->keys(), c.controlKeys);
    for (const auto& key : c.absent) EXPECT_FALSE(defaults->getDict("controlIDPreferences")->contains(key)) << key;
    EXPECT_EQ(defaults->contains("currentSettingsGroup"), c.currentSettingsGroup);
    // None of these classes has an Fn group, even those that give a "currentSettingsGroup".
    EXPECT_FALSE(defaults->contains("settingsGroups"));
  }
}

TEST(PerDeviceDefaults, ControlIdModelsNameTheirOwnControls) {
  // The same gesture-settings control 0x27d3 (10195) belongs to a different button on each model:
  // 0xcc (204) on one, 0xd0 (208) on the other.
  const struct {
    const char* className;
    std::uint32_t model;
    const char* appSwitchKey;
    const char* appSwitchName;
    std::int64_t appSwitchId;
    std::vector<std::string> removedControls;
  } cases[] = {
      {"QB1B04_Dev6504Implementation", 0x44050, "0xcc", "MouseAppSwitch", 204, {"0x53", "0x56", "0xcc", "0x52"}},
      {"QB1B04_Dev6506Implementation", 0x1B016, "0xd0", "MultiPlatformGestureButton", 208,
       {"0xce", "0xcf", "0xd0", "0x52"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto instance = makeInstance(registeredRow(c.className), c.model);
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    const plist::Dictionary* preferences = defaults->getDict("controlIDPreferences");
    EXPECT_EQ(preferences->getDict(c.appSwitchKey)->getString("name"), c.appSwitchName);
    EXPECT_EQ(preferences->getDict(c.appSwitchKey)->getInteger("currentAssignment"), 156);
    // The link has to hold in both directions: the gesture-settings entry names its source button,
    // and the map below leads from that button's key back to 10195. The entry is called
    // "AppSwitchButton" on both models, whatever the button itself is called.
    EXPECT_EQ(preferences->getDict("0x27d3")->getInteger("sourceControlID"), c.appSwitchId);
    EXPECT_EQ(preferences->getDict("0x27d3")->getString("name"), "AppSwitchButton");
    EXPECT_EQ(defaults->getDict("ControlIDToGestureSettingsControlID")->getInteger(c.appSwitchKey), 10195);
    auto removed = instance.implementation->removedDeviceSettings();
    ASSERT_TRUE(removed);
    // Four paths for the controls' own offers come first, then those that go through a custom set.
    // Index 5 is therefore the second gesture-settings control, 0x27d3, which follows 0x2762 in
    // the defaults as well.
    ASSERT_EQ(removed->size(), 8u);
    for (std::size_t i = 0; i < c.removedControls.size(); ++i)
      EXPECT_EQ((*removed)[i], plist::Value::array({"controlIDPreferences", c.removedControls[i], "assignments", "0xde"}));
    EXPECT_EQ((*removed)[5], plist::Value::array({"controlIDPreferences", "0x27d3", "assignments", "0x1f4",
                                                  "assignments", "0xde"}));
  }
}

TEST(PerDeviceDefaults, CorrectionsAnsweredPerClass) {
  const struct {
    const char* className;
    std::uint32_t model;
    bool changes;
    std::size_t removedPaths;  // 0: does not answer
  } cases[] = {
      {"QB1B04_Dev6507Implementation", 0x44051, true, 10}, {"QB1B04_Dev652BImplementation", 0x44094, false, 0},
      {"QB1B04_Dev6520Implementation", 0x4406D, false, 0}, {"QB1B04_Dev650EImplementation", 0x4040, false, 1},
      {"QB1B04_Dev6514Implementation", 0x6B01B, true, 11}, {"QB1B04_Dev653CImplementation", 0x6B025, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto instance = makeInstance(registeredRow(c.className), c.model);
    const plist::Dictionary stored = *instance.implementation->defaultFeatureSettings(nullptr);
    // What counts is whether the class answers, not what it finds: stored settings equal to the
    // defaults give an empty list, which still has a value.
    EXPECT_EQ(instance.implementation->changedDeviceSettings(stored).has_value(), c.changes);
    auto removed = instance.implementation->removedDeviceSettings();
    // A class that gives no answer counts as 0 paths, so one column of the table covers both
    // cases.
    EXPECT_EQ(removed ? removed->size() : 0u, c.removedPaths);
  }
}

TEST(PerDeviceDefaults, SingleButtonMouseRanksItsRecommendedTasks) {
  // The offer of this one-button class leaves out 0x9d, 0xc4 and 0x9c, and the two priorities
  // checked here still start at 1 and follow on without a gap.
  auto instance = makeInstance(registeredRow("QB1B04_Dev650EImplementation"), 0x4040);
  auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
  EXPECT_FALSE(defaults->contains("ControlIDToGestureSettingsControlID"));
  const plist::Dictionary* offer = defaults->getDict("controlIDPreferences")->getDict("0x52")->getDict("assignments");
  EXPECT_EQ(offer->getDict("0x96")->getInteger("recommendedPriority"), 1);
  EXPECT_EQ(offer->getDict("0x99")->getInteger("recommendedPriority"), 2);
  for (const char* excluded : {"0x9d", "0xc4", "0x9c"}) EXPECT_FALSE(offer->contains(excluded)) << excluded;
}


TEST(PerDeviceDefaults, LogTextsAndCountersFollowTheClassWhoseOperationsRun) {
  // The tag is the name a class logs and counts under, which need not be the name of its row:
  // QB1B04_Dev6506Implementation runs the operations of QB1B04_Dev6504Implementation and appears
  // under that name. The texts come in two styles, a plain "::" form and a bracketed selector
  // form, and each class has to keep its own.
  const struct {
    const char* className;
    std::uint32_t model;
    const char* tag;
    const char* connected;
    const char* setup;
  } cases[] = {
      {"QB1B04_Dev6514Implementation", 0x6B01B, "QB1B04_Dev6514Implementation",
       "QB1B04_Dev6514Implementation::onConnected(settingsRetained = 1)", "QB1B04_Dev6514Implementation::setupDevice"},
      {"QB1B04_Dev652BImplementation", 0x44094, "QB1B04_Dev652BImplementation",
       "-[QB1B04_Dev652BImplementation onConnected:](settingsRetained = 1)",
       "-[QB1B04_Dev652BImplementation setupDevice:pid_dict:context:]"},
      {"QB1B04_Dev6506Implementation", 0x1B016, "QB1B04_Dev6504Implementation",
       "QB1B04_Dev6504Implementation::onConnected(settingsRetained = 1)", "QB1B04_Dev6504Implementation::setupDevice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const PerDeviceClassRow& row = registeredRow(c.className);
    const int before = QBPerDeviceImplementation::instanceCount(c.tag);
    // Has to exist before the instance, since the line with the instance count is written while
    // the instance is being created.
    TraceRecorder recorder;
    {
      auto instance = makeInstance(row, c.model);
      // The flag appears in the expected text as "settingsRetained = 1".
      instance.implementation->onConnected(true);
      instance.implementation->setupDevicePidDictContext({}, {}, 1);
      EXPECT_EQ(QBPerDeviceImplementation::instanceCount(c.tag), before + 1);
    }
    // The instance is gone after the block, and its destruction must lower the same counter that
    // its creation raised.
    EXPECT_EQ(QBPerDeviceImplementation::instanceCount(c.tag), before);
    EXPECT_TRUE(recorder.has(std::string(c.tag) + ": " + c.connected));
    EXPECT_TRUE(recorder.has(std::string(c.tag) + ": " + c.setup));
    char counted[128];
    // Uses the count as it stood with this instance alive, hence one more than before; the text
    // names the tag twice.
    std::snprintf(counted, sizeof counted, "%s: There are %d instances of %s.", c.tag, before + 1, c.tag);
    EXPECT_TRUE(recorder.has(counted)) << counted;
  }
}

TEST(PerDeviceDefaults, ClassesStoreTheirDeviceProperties) {
  auto listMouse = makeInstance(registeredRow("QB1B04_Dev652BImplementation"), 0x44094);
  const plist::Dictionary& properties = listMouse.device->deviceProperties();
  EXPECT_TRUE(properties.contains("buttonTaskAssignments"));
  ASSERT_TRUE(properties.get("kDiscreteGestureSpeedMultiplier"));
  // The stored type matters as well as the number: the multiplier has to be a real in the property
  // list.
  EXPECT_TRUE(properties.get("kDiscreteGestureSpeedMultiplier")->isReal());
  EXPECT_EQ(properties.getReal("kDiscreteGestureSpeedMultiplier"), 0.75);

  auto plainMouse = makeInstance(registeredRow("QB1B04_Dev6507Implementation"), 0x44051);
  EXPECT_FALSE(plainMouse.device->deviceProperties().contains("kDiscreteGestureSpeedMultiplier"));
  // The plain map: the gesture button diverted, the middle button remapped on the device.
  const plist::Dictionary* taskTypes = plainMouse.device->deviceProperties().getDict("buttonTaskAssignments");
  // Here 0x3a (58) is remapped while the list mice divert it, so the two kinds of class store
  // different task maps.
  ASSERT_TRUE(taskTypes);
  EXPECT_EQ(taskTypes->getDict("0x9c")->getString("type"), "divert");
  EXPECT_EQ(taskTypes->getDict("0x3a")->getString("type"), "remap");
}

TEST(PerDeviceDefaults, GestureSettingsEntriesFollowTheirRows) {
  // Compares the built entries with the rows they came from, so a new class is covered as soon as
  // it is registered with a table.
  for (const auto* row : registeredPerDeviceClasses()) {
    if (!row->defaults) continue;
    auto instance = makeInstance(*row, aModelOf(*row));
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    for (const auto& gesture : row->defaults->gestureSettings) {
      char key[16];
      // Four digits at least, as gesture-settings keys are written: 10082 becomes "0x2762".
      std::snprintf(key, sizeof key, "0x%04x", gesture.gestureSettingsId);
      SCOPED_TRACE(row->className + " " + key);
      const plist::Dictionary* entry = defaults->getDict("controlIDPreferences")->getDict(key);
      ASSERT_TRUE(entry);
      // The source is the physical control in both cases, while the gesture id below depends on a
      // flag in the row: either the settings id or the control id. Control 195 with settings id
      // 10195 and the flag set gives gesture id 10195.
      EXPECT_EQ(entry->getInteger("sourceControlID"), gesture.controlId);
      EXPECT_EQ(entry->getInteger("gestureID"),
                gesture.gestureIdIsSettingsId ? gesture.gestureSettingsId : gesture.controlId);
      const plist::Dictionary* offer = entry->getDict("assignments")->getDict("0x1f4")->getDict("assignments");
      // An offer must be missing exactly when the row names a custom list; both a missing offer
      // without a list and an offer beside a list fail.
      EXPECT_EQ(offer == nullptr, !gesture.customList.empty());
      if (!offer) continue;
      for (std::int32_t excluded : gesture.customExcluded) {
        std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(excluded));
        EXPECT_FALSE(offer->contains(key)) << key;
      }
      // Pivex stays offered where the row does not exclude it.
      const bool pivexExcluded = std::count(gesture.customExcluded.begin(), gesture.customExcluded.end(), 157) != 0;
      // Checked in both directions: 0x9d (157) must be offered when the row does not exclude it
      // and must be absent when it does.
      EXPECT_EQ(offer->contains("0x9d"), !pivexExcluded);
    }
  }
}

// The lamp class over a recording lamp.
class RecordingLampMouse : public QB1B04_Dev6542Implementation {
 public:
  using QB1B04_Dev6542Implementation::QB1B04_Dev6542Implementation;
  // Collects the lamp calls by name, in the order they arrive.
  testing::RecordingLamp recording;
  // Set to false to act as a device without a lamp.
  bool present = true;

 protected:
  // The class under test asks here for its lamp, so its calls land in the recorder; null stands
  // for a device that has none.
  DeviceLamp* lamp() override { return present ? &recording : nullptr; }
};

TEST(PerDeviceDefaults, LampFollowsTheDpiSwitchSettingsAfterEachPass) {
  // The toggle setting decides first: without it the lamp goes off, even if precision mode is set.
  // With it, precision mode chooses between staying on and being on for a minute. Numbers count as
  // booleans here, 1 as true and 0 as false.
  const struct {
    const char* what;
    plist::Dictionary settings;
    const char* call;
  } cases[] = {
      {"no switch settings", {}, "off"},
      {"switch does not toggle", {{"DPISwitchToggle", false}, {"DPISwitchPrecisionMode", true}}, "off"},
      {"toggles into precision mode", {{"DPISwitchToggle", true}, {"DPISwitchPrecisionMode", true}}, "on"},
      {"toggles otherwise", {{"DPISwitchToggle", true}}, "on for a minute"},
      {"toggle stored as a number", {{"DPISwitchToggle", 1}, {"DPISwitchPrecisionMode", 0}}, "on for a minute"},
  };
  for (const char* className : {"QB1B04_Dev6542Implementation", "QB1B04_Dev6543Implementation"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(className) + ": " + c.what);
      const agent_testing::TemporarySettingsStore settings;
      auto device =
          QBDravikDevice::initWithPidUnitId(0x6B027, 1, agent_testing::gestureTaskRegistryDeviceWiring(*settings));
      // The row is passed in, so the same class code runs once with the row of the base model and
      // once with that of the derived one.
      RecordingLampMouse mouse(*device, registeredRow(className));
      mouse.postSetupDevicePidDictContext({}, c.settings, 1);
      // A second pass with unchanged settings must drive the lamp again, which is why the expected
      // list holds the call twice.
      mouse.postSetupDevicePidDictContext({}, c.settings, 1);
      EXPECT_EQ(mouse.recording.calls, (std::vector<std::string>{c.call, c.call}));
    }
  }
  // Without an LED-control implementation nothing happens.
  const agent_testing::TemporarySettingsStore settings;
  auto device =
      QBDravikDevice::initWithPidUnitId(0x6B027, 1, agent_testing::gestureTaskRegistryDeviceWiring(*settings));
  RecordingLampMouse mouse(*device, registeredRow("QB1B04_Dev6542Implementation"));
  // From here on lamp() gives null. Neither a setup pass with settings that would light the lamp
  // nor a direct enableLED() may then reach the recorder.
  mouse.present = false;
  mouse.postSetupDevicePidDictContext({}, {{"DPISwitchToggle", true}}, 1);
  mouse.enableLED();
  EXPECT_TRUE(mouse.recording.calls.empty());
}

TEST(PerDeviceDefaults, DerivedModelsShareTheirBasesDefaults) {
  const struct {
    const char* base;
    std::uint32_t baseModel;
    const char* derived;
    std::uint32_t derivedModel;
  } cases[] = {
      {"QB1B04_Dev6542Implementation", 0x6B027, "QB1B04_Dev6543Implementation", 0x2B02F},
      {"QB1B04_Dev653CImplementation", 0x6B025, "QB1B04_Dev653DImplementation", 0x2B02D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.derived);
    auto base = makeInstance(registeredRow(c.base), c.baseModel);
    auto derived = makeInstance(registeredRow(c.derived), c.derivedModel);
    // Both answers are built separately, on devices of different models, so nothing in them may
    // depend on the model id.
    EXPECT_EQ(*base.implementation->defaultFeatureSettings(nullptr),
              *derived.implementation->defaultFeatureSettings(nullptr));
    EXPECT_EQ(base.device->deviceProperties(), derived.device->deviceProperties());
    // Sharing defaults does not mean sharing models: each row accepts its own model and turns down
    // the other's.
    EXPECT_FALSE(registeredRow(c.base).acceptsModel(c.derivedModel));
    EXPECT_FALSE(registeredRow(c.derived).acceptsModel(c.baseModel));
  }
}

TEST(PerDeviceDefaults, CreationLinesOfTheirOwn) {
  // The names in the log differ from the row names in two cases: one row logs with the prefix
  // "QBFeature1B04_", and the derived lamp class logs and counts as its base. The two flags tell
  // whether creation alone already runs the connection step and whether it stores the task types
  // on the device.
  const struct {
    const char* className;
    std::uint32_t model;
    const char* createdPrefix;
    const char* counted;
    bool connectsOnCreation;
    bool publishesTaskTypes;
  } cases[] = {
      {"QB1B04_Dev6522Implementation", 0xEB020, "QBFeature1B04_Dev6522Implementation::initWithDevice self = 0x",
       "There are 1 instances of QBFeature1B04_Dev6522Implementation.", false, true},
      {"QB6501_Dev6533Implementation", 0x6B012, "QB6501_Dev6533Implementation::initWithDevice self = 0x",
       "There are 1 instances of QB6501_Dev6533Implementation.", true, false},
      {"QB1B04_Dev6543Implementation", 0x2B02F, "-[QB1B04_Dev6542Implementation initWithDevice:] self = 0x",
       "There are 1 instances of QB1B04_Dev6542Implementation.", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    // Created first so that it sees the lines written during creation, which are all that this
    // test looks at.
    TraceRecorder recorder;
    auto instance = makeInstance(registeredRow(c.className), c.model);
    ASSERT_FALSE(recorder.lines.empty());
    // The creation line has to be the first one and the instance count the last; any connection
    // line falls between them.
    const std::string& created = recorder.lines.front();
    EXPECT_NE(created.find(c.createdPrefix), std::string::npos) << created;
    char model[16];
    // The model is written in hex without a prefix, so 0xEB020 is searched for as "eb020".
    std::snprintf(model, sizeof model, "%x", c.model);
    EXPECT_NE(created.find(model), std::string::npos) << created;
    // A connection made by creation itself carries "settingsRetained = 0"; the explicit
    // onConnected(true) of other tests would write 1.
    const bool connected = std::any_of(recorder.lines.begin(), recorder.lines.end(), [](const std::string& line) {
      return line.find("settingsRetained = 0") != std::string::npos;
    });
    EXPECT_EQ(connected, c.connectsOnCreation);
    // The expected count is literally 1, so this holds only while no other instance counted under
    // that name is alive; the instance of each round is destroyed before the next one begins.
    EXPECT_NE(recorder.lines.back().find(c.counted), std::string::npos) << recorder.lines.back();
    EXPECT_EQ(instance.device->deviceProperties().contains("buttonTaskAssignments"), c.publishesTaskTypes);
  }
}

TEST(PerDeviceDefaults, ThumbWheelEntryOffersItsTasksWithOneDefaultAndOneLast) {
  for (const char* className : {"QB6501_Dev6533Implementation", "QB6501_Dev6534Implementation"}) {
    SCOPED_TRACE(className);
    const PerDeviceClassRow& row = registeredRow(className);
    // Falls back to the made-up model 0x4054 if the row lists no models.
    auto instance = makeInstance(row, aModelOf(row));
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    EXPECT_EQ(defaults->getInteger("thumbwheelSensitivity"), 50);
    // 308 is 0x134, so the current task and the task flagged as default agree. Tasks without a
    // flag have empty dictionaries, and 0x1f5 alone is flagged as last.
    const plist::Value expected = plist::Value::dict(
        {{"name", "ThumbWheel"},
         {"currentAssignment", 308},
         {"assignments", plist::Value::dict({{"0x134", plist::Value::dict({{"default", true}})},
                                             {"0x12d", plist::Dictionary()},
                                             {"0x12f", plist::Dictionary()},
                                             {"0x12e", plist::Dictionary()},
                                             {"0x130", plist::Dictionary()},
                                             {"0x131", plist::Dictionary()},
                                             {"0x132", plist::Dictionary()},
                                             {"0x133", plist::Dictionary()},
                                             {"0x195", plist::Dictionary()},
                                             {"0x1f5", plist::Value::dict({{"last", true}})}})},
         {"assignmentData", plist::Dictionary()}});
    EXPECT_EQ(*defaults->getDict("controlIDPreferences")->get("0xff01"), expected);
    // The position of the default task is checked separately: it has to lead the offer.
    EXPECT_EQ(defaults->getDict("controlIDPreferences")->getDict("0xff01")->getDict("assignments")->keys().front(),
              "0x134");
  }
  auto gestureMouse = makeInstance(registeredRow("QB6501_Dev6533Implementation"), 0x6B012);
  auto defaults = gestureMouse.implementation->defaultFeatureSettings(nullptr);
  const plist::Dictionary* preferences = defaults->getDict("controlIDPreferences");
  // 10195 is 0x27d3, the entry's own key, while the source 195 is the physical button 0xc3.
  EXPECT_EQ(preferences->getDict("0x27d3")->getInteger("gestureID"), 10195);
  EXPECT_EQ(preferences->getDict("0x27d3")->getInteger("sourceControlID"), 195);
  EXPECT_EQ(preferences->getDict("0x27d4")->getString("name"), "PivexButton");
  EXPECT_EQ(gestureMouse.implementation->removedDeviceSettings()->size(), 3u);
  EXPECT_FALSE(gestureMouse.implementation->changedDeviceSettings(*defaults));
}

TEST(PerDeviceDefaults, SecondPivexModelLogsUnderItsNameAndCountsWithTheFirst) {
  const PerDeviceClassRow& base = registeredRow("QB1B04_Dev6519Implementation");
  const PerDeviceClassRow& derived = registeredRow("QB1B04_Dev651AImplementation");
  // Both classes count under the name of the first, so the starting value is read there.
  const int before = QBPerDeviceImplementation::instanceCount(base.className);
  TraceRecorder recorder;
  auto first = makeInstance(base, 0x6B017);
  auto second = makeInstance(derived, 0x6B01E);
  EXPECT_EQ(QBPerDeviceImplementation::instanceCount(base.className), before + 2);
  // The derived name has no count of its own, although the log line below puts that name beside
  // the shared count: with none alive before, it reports 2 instances.
  EXPECT_EQ(QBPerDeviceImplementation::instanceCount(derived.className), 0);
  char counted[128];
  std::snprintf(counted, sizeof counted,
                "QB1B04_Dev651AImplementation: There are %d instances of QB1B04_Dev651AImplementation.", before + 2);
  EXPECT_TRUE(recorder.has(counted)) << counted;
  EXPECT_EQ(*first.implementation->defaultFeatureSettings(nullptr), *second.implementation->defaultFeatureSettings(nullptr));
  EXPECT_EQ(second.implementation->removedDeviceSettings()->size(), 10u);
  // Even empty stored settings get an answer, since the class does check for changes.
  EXPECT_TRUE(second.implementation->changedDeviceSettings({}).has_value());
}

TEST(PerDeviceDefaults, FnGestureMiceGiveTheirMiddleButtonsAndFnGroups) {
  const struct {
    const char* className;
    std::uint32_t model;
    std::int64_t middleDefault;
    bool offersAnywhereButTheVirtualButton;
  } cases[] = {
      {"QB1B04_Dev652AImplementation", 0x8C093, 150, false},
      {"QB1B04_Dev6516Implementation", 0x6B01A, 156, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto instance = makeInstance(registeredRow(c.className), c.model);
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    const plist::Dictionary* preferences = defaults->getDict("controlIDPreferences");
    EXPECT_EQ(preferences->getDict("0x52")->getInteger("currentAssignment"), c.middleDefault);
    // The Fn group gives the middle button task 4 on both models, whatever its ordinary default
    // is.
    EXPECT_EQ(defaults->getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict(
                  "controlIDPreferences")->getDict("0x52")->getInteger("currentAssignment"), 4);
    // Gathers whether any control carries a built offer. A gesture-settings entry holds it inside
    // its custom set 0x1f4, another control directly, so the two are looked at in different
    // places.
    bool offers = false;
    for (const auto& entry : *preferences) {
      // Leaves the virtual button out, so that its entry cannot decide the result for a class that
      // otherwise uses lists.
      if (entry.key == "0xd7") continue;
      const plist::Dictionary* control = entry.value.asDict();
      if (control->contains("sourceControlID"))
        offers |= control->getDict("assignments")->getDict("0x1f4")->contains("assignments");
      else
        offers |= control->contains("assignments");
    }
    EXPECT_EQ(offers, c.offersAnywhereButTheVirtualButton);
  }
  // A fresh instance of the class whose controls use lists, for what sets it apart: a diverted
  // 0x3a, a real speed multiplier and no corrections, not even for empty stored settings.
  auto listMouse = makeInstance(registeredRow("QB1B04_Dev652AImplementation"), 0x8C093);
  const plist::Dictionary* taskTypes = listMouse.device->deviceProperties().getDict("buttonTaskAssignments");
  EXPECT_EQ(*taskTypes->get("0x3a"), plist::Value::dict({{"type", "divert"}}));
  EXPECT_EQ(listMouse.device->deviceProperties().getReal("kDiscreteGestureSpeedMultiplier"), 0.75);
  EXPECT_FALSE(listMouse.implementation->removedDeviceSettings());
  EXPECT_FALSE(listMouse.implementation->changedDeviceSettings({}));
  const auto listDefaults = listMouse.implementation->defaultFeatureSettings(nullptr);
  const plist::Dictionary* fnGesture = listDefaults->getDict("controlIDPreferences")->getDict("0x4f4f");
  // 0x196 closes the sets of control 0x4f4f, which is the order the Fn variant gives.
  EXPECT_EQ(fnGesture->getDict("assignments")->keys().back(), "0x196");
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, since golden files are compared byte for byte. A file
  // that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Python's plistlib reads `from` and writes what it read to `to` as XML; the exit status.
int plistlibRoundTrip(const std::string& from, const std::string& to) {
  // Keeps the key order of dictionaries when writing. An exception in the script ends Python with
  // a non-zero status, which the caller sees as a failed round trip.
  static const char kScript[] =
      "import plistlib, sys\n"
      "with open(sys.argv[1], 'rb') as f: value = plistlib.load(f)\n"
      "with open(sys.argv[2], 'wb') as f: plistlib.dump(value, f, sort_keys=False)\n";
  // Owns the texts that argv points into, so it must stay alive and unchanged until the child has
  // been started.
  std::vector<std::string> args{"/usr/bin/python3", "-c", kScript, from, to};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  // The spawn call finds the end of the arguments by this null.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (corv::testing::spawnTied(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // The status is meaningful only after a normal exit; a child ended by a signal gives -1, as does
  // one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every model's merged defaults as XML against its golden file, which Python's plistlib
// reads back to the same values. CORV_UPDATE_GOLDEN=1 rewrites the golden files.
TEST(PerDeviceDefaults, MergedDefaultsMatchTheirGoldenFilesAndPlistlibReadsThem) {
  const std::filesystem::path golden = CORV_ASSIGNMENTS_GOLDEN_DIR;
  const bool update = std::getenv("CORV_UPDATE_GOLDEN") != nullptr;
  // Decides only about the round trip. The comparison with the golden files runs without Python
  // too.
  const bool python = access("/usr/bin/python3", X_OK) == 0;
  const std::filesystem::path scratch = ::corv::testing::makeTestFolder("corv-assignments-golden");
  for (const auto& [model, defaults] : mergedDefaultsByModel()) {
    char name[32];
    // One file per model, named by its id in lower-case hex, for example "model-0x6b025.plist".
    std::snprintf(name, sizeof name, "model-0x%x.plist", model);
    SCOPED_TRACE(name);
    auto xml = plist::writeXml(plist::Value(defaults));
    ASSERT_TRUE(xml.ok()) << xml.error();
    if (update) {
      // In update mode the files are written and nothing is compared, so a run without the
      // variable is needed to check them.
      std::ofstream(golden / name, std::ios::binary) << *xml;
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(golden / name)) << "no golden file; run with CORV_UPDATE_GOLDEN=1";
    EXPECT_EQ(*xml, readFile(golden / name));
    if (!python) continue;
    const std::string back = (scratch / name).string();
    // Python gets the golden file and not the text built above, so the file on disk is what has to
    // be readable. The values that come back are then compared with the merged defaults
    // themselves.
    ASSERT_EQ(plistlibRoundTrip((golden / name).string(), back), 0);
    auto read = plist::readXml(readFile(back));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, plist::Value(defaults));
  }
  std::filesystem::remove_all(scratch);
  // Reported at the end, after the byte comparison of all models has run.
  if (!python) GTEST_SKIP() << "no /usr/bin/python3 to read the golden files with plistlib";
}

TEST(PerDeviceDefaults, PlainMiceLockTheirSettingsIntoNewProfiles) {
  // The sample holds one key that no class should lock, "unrelated", and "pivex", which two of the
  // three classes lock and the first one does not.
  const plist::Dictionary current{{"trackingSpeed", 12}, {"scrollingSpeed", 0.5}, {"pivex", true},
                                  {"scrollDirectionNatural", false}, {"unrelated", 1}};
  const struct {
    const char* className;
    std::uint32_t model;
    plist::Dictionary locked;
  } cases[] = {
      {"QBMouse_Dev653EImplementation", 0x6B01D,
       {{"trackingSpeed", 12}, {"scrollingSpeed", 0.5}, {"scrollDirectionNatural", false}}},
      {"QBMouse_Dev653BImplementation", 0x2B02D,
       {{"pivex", true}, {"trackingSpeed", 12}, {"scrollingSpeed", 0.5}, {"scrollDirectionNatural", false}}},
      {"QBMouse_Dev653AImplementation", 0x6B025,
       {{"pivex", true}, {"trackingSpeed", 12}, {"scrollingSpeed", 0.5}, {"scrollDirectionNatural", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    TraceRecorder recorder;
    auto instance = makeInstance(registeredRow(c.className), c.model);
    // Run on purpose before the profile is asked for: on these classes neither step may add a log
    // line or store task types, as checked below.
    instance.implementation->onConnected(true);
    instance.implementation->setupDevicePidDictContext({}, {}, 1);
    auto profile = instance.implementation->defaultNewProfileSettings(current);
    ASSERT_TRUE(profile);
    EXPECT_EQ(*profile, (plist::Dictionary{{"pointAndScrollLockedState", true},
                                           {"pointAndScrollAppSpecificPreviouslyActivated", false},
                                           {"lockedSettings", c.locked}}));
    // The locked keys follow an order of the class's own and not that of the current settings:
    // "pivex" comes third in the sample but first in the profile.
    EXPECT_EQ(profile->getDict("lockedSettings")->keys(), c.locked.keys());
    // These classes answer with an empty dictionary rather than with no value.
    EXPECT_EQ(*instance.implementation->defaultFeatureSettings(nullptr), plist::Dictionary());
    EXPECT_FALSE(instance.implementation->removedDeviceSettings());
    EXPECT_FALSE(instance.device->deviceProperties().contains("buttonTaskAssignments"));
    // Creation is logged with the unit id; setup and connection log nothing.
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_NE(recorder.lines[0].find("::initWithDevice self = 0x"), std::string::npos);
    // The unit id is padded to eight hex digits, so its leading zero has to appear.
    EXPECT_NE(recorder.lines[0].find("unitId = 0x0a1b2c3d"), std::string::npos) << recorder.lines[0];
  }
  // Only the tracking speed: one locked key.
  auto instance = makeInstance(registeredRow("QBMouse_Dev653BImplementation"), 0x2B02D);
  // Settings that the current profile lacks are left out, not filled in with a default, even on a
  // class that could lock four.
  EXPECT_EQ(*instance.implementation->defaultNewProfileSettings({{"trackingSpeed", 3}})->getDict("lockedSettings"),
            (plist::Dictionary{{"trackingSpeed", 3}}));
}

}  // namespace
}  // namespace assignments
