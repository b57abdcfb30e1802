// The per-device tables and their builder on device objects of each registered model:
// invariants every model's merged defaults keep, and the literal cases of the models.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "Mac/Daemon/assignments/DeviceDefaultsBuilder.h"
#include "Mac/Daemon/assignments/QB1B04V2_BasicMouseImplementation.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace assignments {
namespace {

const PerDeviceClassRow& registeredRow(const std::string& className) {
  for (const auto* row : registeredPerDeviceClasses())
    if (row->className == className) return *row;
  ADD_FAILURE() << className << " is not registered";
  static const PerDeviceClassRow none;
  return none;
}

// A device object of the model (no library device behind it) and the class's instance.
struct Instance {
  QBDravikDevice::Pointer device;
  std::unique_ptr<QBPerDeviceImplementation> implementation;
};
Instance makeInstance(const PerDeviceClassRow& row, std::uint32_t modelId) {
  Instance made;
  made.device = QBDravikDevice::initWithPidUnitId(modelId, 0x0A1B2C3D);
  made.implementation = std::make_unique<QBPerDeviceImplementation>(*made.device, row);
  return made;
}

// Merges like the device object does: new keys as they come, dictionaries on both sides
// merged, the first value of a key otherwise.
void mergeMissing(plist::Dictionary& into, const plist::Dictionary& from) {
  for (const auto& entry : from) {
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
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->pseudoId < b->pseudoId; });
  std::map<std::uint32_t, plist::Dictionary> byModel;
  for (const auto* row : rows) {
    for (std::uint32_t model : row->modelIds) {
      auto instance = makeInstance(*row, model);
      if (auto defaults = instance.implementation->defaultFeatureSettings(nullptr))
        mergeMissing(byModel[model], *defaults);
    }
  }
  return byModel;
}

// The models' own exceptions: gesture-settings ids named but not built, Fn keys not built.
const std::map<std::uint32_t, std::set<std::string>>& namedButNotBuilt() {
  static const std::map<std::uint32_t, std::set<std::string>> exceptions{{0x6B025, {"0x4f4f"}}};
  return exceptions;
}

bool isNotBuiltException(std::uint32_t model, const std::string& key) {
  auto found = namedButNotBuilt().find(model);
  return found != namedButNotBuilt().end() && found->second.count(key) != 0;
}

// A built offer: more than the one entry of a fixed task.
bool isBuiltOffer(const plist::Dictionary& assignments) { return assignments.size() > 1; }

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
    EXPECT_TRUE(ids.insert(row->pseudoId).second) << row->className;
    EXPECT_NE(row->className, basicMouseClass().className);
  }
  EXPECT_GE(ids.size(), 2u);
  EXPECT_TRUE(basicMouseClass().modelIds.empty());
}

TEST(PerDeviceDefaults, MergedDefaultsOfEveryModelKeepTheirInvariants) {
  const std::regex keyPattern("^0x[0-9a-f]{2,}$");
  const auto byModel = mergedDefaultsByModel();
  ASSERT_FALSE(byModel.empty());
  for (const auto& [model, defaults] : byModel) {
    SCOPED_TRACE(::testing::Message() << "model 0x" << std::hex << model);
    const plist::Dictionary* preferences = defaults.getDict("controlIDPreferences");
    ASSERT_TRUE(preferences);
    for (const auto& entry : *preferences) {
      EXPECT_TRUE(std::regex_match(entry.key, keyPattern)) << entry.key;
      const plist::Dictionary* control = entry.value.asDict();
      ASSERT_TRUE(control);
      const bool gestureSettings = control->contains("sourceControlID");
      if (const plist::Dictionary* offer = control->getDict("assignments");
          !gestureSettings && offer && isBuiltOffer(*offer)) {
        for (const auto& task : *offer) EXPECT_TRUE(std::regex_match(task.key, keyPattern)) << task.key;
        checkOffer(*offer, entry.key);
      }
      // A gesture-settings entry: the same control twice, the custom set's offer built.
      if (gestureSettings) {
        EXPECT_EQ(control->getInteger("sourceControlID"), control->getInteger("gestureID"));
        const plist::Dictionary* custom = control->getDict("assignments")->getDict("0x1f4");
        ASSERT_TRUE(custom) << entry.key;
        if (const plist::Dictionary* offer = custom->getDict("assignments")) {
          checkOffer(*offer, entry.key + " custom");
          for (const char* excluded : {"0x9c", "0xc4", "0x9d"}) EXPECT_FALSE(offer->contains(excluded)) << excluded;
        }
      }
    }
    if (const plist::Dictionary* map = defaults.getDict("ControlIDToGestureSettingsControlID")) {
      for (const auto& entry : *map) {
        EXPECT_TRUE(std::regex_match(entry.key, keyPattern)) << entry.key;
        char key[16];
        std::snprintf(key, sizeof key, "0x%04llx", static_cast<unsigned long long>(entry.value.readInteger().value_or(0)));
        if (!isNotBuiltException(model, key)) {
          EXPECT_TRUE(preferences->contains(key)) << key;
        }
      }
    }
    if (const plist::Dictionary* fn = defaults.getDict("settingsGroups")) {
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
    auto instance = makeInstance(*row, row->modelIds.front());
    auto defaults = instance.implementation->defaultFeatureSettings(nullptr);
    ASSERT_TRUE(defaults);
    for (const auto& control : row->defaults->controls) {
      if (control.form != ControlForm::Offered) continue;
      char key[16];
      std::snprintf(key, sizeof key, "0x%02x", control.controlId);
      const plist::Dictionary* offer = defaults->getDict("controlIDPreferences")->getDict(key)->getDict("assignments");
      ASSERT_TRUE(offer) << row->className << " " << key;
      for (std::int32_t excluded : control.excluded) {
        std::snprintf(key, sizeof key, "0x%02x", static_cast<unsigned>(excluded));
        EXPECT_FALSE(offer->contains(key)) << row->className << " offers " << key;
      }
    }
  }
}

TEST(PerDeviceDefaults, TwoCallsGiveEqualIndependentDictionaries) {
  for (const auto* row : registeredPerDeviceClasses()) {
    auto instance = makeInstance(*row, row->modelIds.front());
    plist::Dictionary existing{{"controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary()}}}};
    auto first = instance.implementation->defaultFeatureSettings(nullptr);
    auto second = instance.implementation->defaultFeatureSettings(&existing);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second) << row->className;
    first->set("controlIDPreferences", plist::Dictionary());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*second, *instance.implementation->defaultFeatureSettings(nullptr));
  }
}

TEST(PerDeviceDefaults, KeysAreLowerCaseHexWithAtLeastTwoDigits) {
  const struct {
    std::uint32_t id;
    const char* key;
  } cases[] = {{10, "0x0a"}, {266, "0x10a"}, {65281, "0xff01"}, {10082, "0x2762"}, {20303, "0x4f4f"}, {215, "0xd7"}};
  for (const auto& c : cases) {
    DeviceDefaultsTable table{.gestureSettingsOfControl = {{c.id, c.id}},
                              .controls = {{.controlId = c.id, .form = ControlForm::Fixed, .defaultTask =
                                                static_cast<std::int32_t>(c.id)}},
                              .fnGroup = {{c.id, 0}}};
    auto device = QBDravikDevice::initWithPidUnitId(0x6B01B, 1);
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
  auto device = QBDravikDevice::initWithPidUnitId(0x6B01B, 1);
  const DeviceDefaultsBuilder builder(device.get());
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
    EXPECT_EQ(entry.asDict()->getInteger("currentAssignment"), 400);
    const plist::Dictionary* sets = entry.asDict()->getDict("assignments");
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->keys(), c.sets);
    for (std::size_t i = 0; i < c.sets.size(); ++i)
      EXPECT_EQ(sets->getDict(c.sets[i])->getInteger("order"), static_cast<std::int64_t>(i + 1));
    const plist::Dictionary* custom = sets->getDict("0x1f4");
    EXPECT_EQ(custom->getDict("currentAssignments")->keys(),
              (std::vector<std::string>{"left", "right", "up", "down", "button"}));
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
  EXPECT_EQ(defaults->keys(), (std::vector<std::string>{"ControlIDToGestureSettingsControlID", "controlIDPreferences"}));
  const plist::Dictionary* middle = defaults->getDict("controlIDPreferences")->getDict("0x52");
  EXPECT_EQ(middle->getString("name"), "MiddleButton");
  EXPECT_EQ(middle->getInteger("currentAssignment"), 58);
  EXPECT_EQ(middle->getDict("assignments")->getDict("0x96")->getInteger("recommendedPriority"), 1);
  EXPECT_EQ(middle->getDict("assignments")->getDict("0x9c")->getInteger("recommendedPriority"), 3);
  auto removed = instance.implementation->removedDeviceSettings();
  ASSERT_TRUE(removed);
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
  EXPECT_TRUE(changes->empty());

  (*stored["controlIDPreferences"].asDict())["0x52"].set("currentAssignment", 222);
  changes = instance.implementation->changedDeviceSettings(stored);
  ASSERT_TRUE(changes);
  ASSERT_EQ(changes->size(), 1u);
  EXPECT_EQ((*changes)[0], plist::Value::array({"controlIDPreferences", "0x52",
                                                plist::Value::dict({{"currentAssignment", 58}})}));
  auto removed = instance.implementation->removedDeviceSettings();
  ASSERT_TRUE(removed);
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
  EXPECT_EQ(preferences->getDict("0xc4")->getString("assignmentList"), "6b025_PivexButtonAssignmentList");
  EXPECT_FALSE(preferences->getDict("0xc4")->contains("defaultTask"));
  EXPECT_FALSE(preferences->contains("0x4f4f"));
  EXPECT_TRUE(defaults->getBool("virtualHorizontalScroll"));
  EXPECT_EQ(defaults->getString("currentSettingsGroup", "absent"), "");
  EXPECT_EQ(defaults->getDict("settingsGroups")->getDict("Fn")->getDict("settings")->getDict(
                "controlIDPreferences")->getDict("0x4f4f")->getInteger("currentAssignment"), 403);
  EXPECT_FALSE(instance.implementation->removedDeviceSettings());
  EXPECT_FALSE(instance.implementation->changedDeviceSettings(*defaults));

  const plist::Dictionary* taskTypes = instance.device->deviceProperties().getDict("buttonTaskAssignments");
  ASSERT_TRUE(taskTypes);
  for (const char* task : {"0x3a", "0x9d"})
    EXPECT_EQ(*taskTypes->get(task), plist::Value::dict({{"type", "divert"}})) << task;
}

TEST(PerDeviceDefaults, InstancesAreCountedUnderTheirLogName) {
  const PerDeviceClassRow& row = registeredRow("QB1B04_Dev6514Implementation");
  const int before = QBPerDeviceImplementation::instanceCount(row.logName());
  {
    auto first = makeInstance(row, 0x6B01B);
    auto second = makeInstance(row, 0x6B01B);
    EXPECT_EQ(QBPerDeviceImplementation::instanceCount(row.logName()), before + 2);
  }
  EXPECT_EQ(QBPerDeviceImplementation::instanceCount(row.logName()), before);
}

}  // namespace
}  // namespace assignments
