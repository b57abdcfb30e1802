#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"

#include <functional>
#include <string>

#include "Mac/Daemon/buttons/SettingsIdKey.h"
#include "Mac/Daemon/devices/SettingsDictionaries.h"
#include "Mac/Daemon/gestures/ZoomFactorRange.h"

namespace assignments {
namespace {

constexpr std::int32_t kZoomIn = 621;
constexpr std::int32_t kZoomOut = 622;
constexpr std::int32_t kPan = 623;
constexpr std::int32_t kThumbwheelZoom = 304;
constexpr std::int32_t kThumbwheelSheetNavigation = 909;
constexpr const char* kDirections[] = {"left", "right", "up", "down", "button"};

std::string taskKey(std::int64_t task) { return settingsIdKey(static_cast<std::uint32_t>(task)); }

// The dictionary under key, made empty when absent or of another kind.
plist::Dictionary& childDictionary(plist::Dictionary& parent, const std::string& key) {
  plist::Value* value = parent.get(key);
  if (!value || !value->isDict()) {
    parent.set(key, plist::Dictionary());
    value = parent.get(key);
  }
  return *value->asDict();
}

double percent(PluginMetadataReader& reader, std::int32_t task, const char* name) {
  bool found = false;
  const std::int64_t value = reader.getIntMacParamForTaskWithNameFound(task, name, &found);
  return found ? static_cast<double>(value) / 100.0 : 1.0;
}

// A zoom factor from a manifest's percentage, within the zoom's range; 1.0 when missing.
double zoomPercent(PluginMetadataReader& reader, std::int32_t task) {
  bool found = false;
  const std::int64_t value = reader.getIntMacParamForTaskWithNameFound(task, "zoomMultiplicationPercent", &found);
  return found ? zoomfactor::factorOfPercent(value) : 1.0;
}

// The languages a keystroke parameter names: its array, its one string, or the empty
// name (no language) when it names none.
std::vector<std::string> languagesOf(const plist::Dictionary& parameter) {
  const plist::Value* language = parameter.get("language");
  if (language && language->isArray()) {
    std::vector<std::string> names;
    for (const auto& element : *language->asArray())
      if (const std::string* name = element.asString()) names.push_back(*name);  // others: missing
    return names;
  }
  if (language && language->isString()) return {*language->asString()};
  return {""};
}

// The record a language's keystroke goes to: the task's own for no language.
plist::Dictionary& languageTarget(plist::Dictionary& record, const std::string& language) {
  if (language.empty()) return record;
  return childDictionary(childDictionary(record, "languages"), language);
}

// "modifiers" and "keystroke" parameters set their value; other names nothing.
void setKeystrokeValue(plist::Dictionary& target, const plist::Dictionary& parameter) {
  const plist::Value* nameValue = parameter.get("name");
  const std::string* name = nameValue ? nameValue->asString() : nullptr;
  const plist::Value* value = parameter.get("value");
  if (!name || !value) return;
  if (*name == "modifiers" || *name == "keystroke") target.set(*name, *value);
}

void addLanguageKey(PluginMetadataReader& reader, plist::Dictionary& record) {
  bool found = false;
  const std::string languageKey = reader.getStringMacParamWithNameFound("language_key", &found);
  if (found) record.set("language_key", languageKey);
}

// Calls `each` with the key and parameters of every keystroke task of that kind that
// has parameters.
void forEachKeystrokeTask(PluginMetadataReader& reader, std::int64_t kind,
                          const std::function<void(const std::string&, const plist::Array&)>& each) {
  reader.enumerateMacTasksWithBlock([&](const plist::Dictionary& task) {
    if (PluginMetadataReader::numberOf(task.get("mac_subid")) != kind) return;
    if (const plist::Array* parameters = task.getArray("mac_params"))
      each(taskKey(*PluginMetadataReader::numberOf(task.get("mac_id"))), *parameters);
  });
}

}  // namespace

plist::Dictionary PluginAssignmentData::zoom(PluginMetadataReader& reader, std::int32_t task) {
  // The interval counts whether found or not (0 when missing).
  bool found = false;
  const std::int64_t interval = reader.getIntMacParamForTaskWithNameFound(task, "intervalBetweenActions", &found);
  const double factor = zoomPercent(reader, task);
  bool deltaFound = false;
  const std::int64_t delta = reader.getIntMacParamForTaskWithNameFound(task, "initialDelta", &deltaFound);
  return plist::Dictionary{{"minimumIntervalBetweenActions", static_cast<double>(interval) / 1000.0},
                           {"zoomMultiplicationFactor", factor},
                           {"initialDelta", deltaFound ? zoomfactor::clampedInitialDelta(delta) : 0}};
}

plist::Dictionary PluginAssignmentData::mouseKeystrokes(PluginMetadataReader& reader) {
  plist::Dictionary records;
  forEachKeystrokeTask(reader, kKeystrokeAssignment, [&](const std::string& key, const plist::Array& parameters) {
    plist::Dictionary* record = nullptr;
    for (const auto& element : parameters) {
      const plist::Dictionary* parameter = element.asDict();
      if (!parameter) continue;
      if (!record) record = &childDictionary(records, key);
      childDictionary(*record, "languages");
      for (const auto& language : languagesOf(*parameter))
        setKeystrokeValue(languageTarget(*record, language), *parameter);
      addLanguageKey(reader, *record);
    }
  });
  return records;
}

plist::Dictionary PluginAssignmentData::mouse(PluginMetadataReader& reader) {
  plist::Dictionary data{{taskKey(kZoomIn), zoom(reader, kZoomIn)},
                         {taskKey(kZoomOut), zoom(reader, kZoomOut)},
                         {taskKey(kPan), plist::Dictionary{{"scrollingSpeed", percent(reader, kPan,
                                                                                      "scrollingSpeedPercent")}}}};
  settings_dictionaries::mergeMissing(data, mouseKeystrokes(reader));
  return data;
}

plist::Dictionary PluginAssignmentData::gesturePatch(PluginMetadataReader& reader) {
  return gesturePatchWithData(mouse(reader));
}

plist::Dictionary PluginAssignmentData::gesturePatchWithData(const plist::Dictionary& data) {
  plist::Dictionary directions;
  for (const char* direction : kDirections) {
    plist::Dictionary entry;
    entry.set("assignmentData", data);
    directions.set(direction, std::move(entry));
  }
  plist::Dictionary custom;
  custom.set("currentAssignments", std::move(directions));
  plist::Dictionary sets;
  sets.set(taskKey(500), std::move(custom));
  plist::Dictionary patch;
  patch.set("assignments", std::move(sets));
  return patch;
}

plist::Dictionary PluginAssignmentData::thumbwheelKeystrokes(PluginMetadataReader& reader) {
  plist::Dictionary records;
  forEachKeystrokeTask(reader, kUpDownCustomKeyStrokeAssignment, [&](const std::string& key,
                                                                     const plist::Array& parameters) {
    for (const auto& element : parameters) {
      plist::Dictionary& record = childDictionary(records, key);
      const plist::Dictionary* parameter = element.asDict();
      const std::string direction = parameter ? parameter->getString("name") : std::string();
      if (direction != "left" && direction != "right") continue;
      plist::Dictionary& directionRecord = childDictionary(record, direction);
      childDictionary(directionRecord, "languages");
      const plist::Array* values = parameter->getArray("value");
      for (const auto& language : languagesOf(*parameter)) {
        plist::Dictionary& target = languageTarget(directionRecord, language);
        if (!values) continue;
        for (const auto& value : *values)
          if (const plist::Dictionary* subParameter = value.asDict()) setKeystrokeValue(target, *subParameter);
      }
      addLanguageKey(reader, directionRecord);
    }
  });
  return records;
}

plist::Dictionary PluginAssignmentData::thumbwheelTasks(PluginMetadataReader& reader) {
  plist::Dictionary records;
  reader.enumerateMacTasksWithBlock([&](const plist::Dictionary& task) {
    const std::string key = taskKey(*PluginMetadataReader::numberOf(task.get("mac_id")));
    for (const char* name : {"thumbwheel_ratchet", "thumbwheel_factor"}) {
      const plist::Value* value = task.get(name);
      if (value && value->isNumber()) childDictionary(records, key).set(name, *value);
    }
  });
  return records;
}

plist::Dictionary PluginAssignmentData::thumbwheel(PluginMetadataReader& reader) {
  plist::Dictionary data{
      {taskKey(kThumbwheelZoom),
       plist::Dictionary{{"zoomMultiplicationFactor", zoomPercent(reader, kThumbwheelZoom)}}},
      {taskKey(kThumbwheelSheetNavigation), plist::Dictionary{{"dxMultiplier", 2.0}}}};
  settings_dictionaries::mergeMissing(data, thumbwheelKeystrokes(reader));
  settings_dictionaries::mergeMissing(data, thumbwheelTasks(reader));
  return data;
}

plist::Dictionary PluginAssignmentData::profileSettings(PluginMetadataReader& reader,
                                                        const std::vector<std::uint32_t>& controls,
                                                        const std::vector<std::uint32_t>& gestureSettingsControls,
                                                        const plist::Dictionary& stored) {
  // The task data depend on the reader alone: built once, each entry gets its own copy.
  const plist::Dictionary data = mouse(reader);
  plist::Dictionary preferences;
  for (std::uint32_t control : controls) {
    plist::Dictionary entry;
    entry.set("currentAssignment", reader.defaultTaskIdForControlId(control));
    entry.set("assignmentData", data);
    preferences.set(settingsIdKey(control), std::move(entry));
  }
  for (std::uint32_t control : gestureSettingsControls)
    preferences.set(settingsIdKey(control), gesturePatchWithData(data));
  plist::Dictionary settings;
  settings.set("controlIDPreferences", std::move(preferences));
  settings_dictionaries::mergeMissing(settings, stored);
  return settings;
}

}  // namespace assignments
