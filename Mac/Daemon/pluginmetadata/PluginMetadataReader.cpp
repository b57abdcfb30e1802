#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/Utils/FoldedWildcardPattern.h"
#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"
#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/features/QBFeatureServices.h"

namespace {

constexpr const char* kTag = "Untagged";
constexpr int kErrorLevel = 0;
constexpr int kDetailLevel = 3;
constexpr std::uint32_t kThumbwheelControlId = 0xFF01;

const plist::Dictionary* dictIn(const plist::Dictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->getDict(key) : nullptr;
}
const plist::Array* arrayIn(const plist::Dictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->getArray(key) : nullptr;
}
const std::string* stringIn(const plist::Dictionary* dictionary, std::string_view key) {
  const plist::Value* value = dictionary ? dictionary->get(key) : nullptr;
  return value ? value->asString() : nullptr;
}

// The array `key` of a manifest dictionary, logged when it is there but no array.
const plist::Array* filterableArray(const plist::Dictionary* dictionary, std::string_view key) {
  const plist::Value* value = dictionary ? dictionary->get(key) : nullptr;
  if (!value) return nullptr;
  if (!value->isArray()) {
    corv::trace(kTag, kErrorLevel, "Couldn't parse tasks array. Exception: %.*s is not an array",
                static_cast<int>(key.size()), key.data());
    return nullptr;
  }
  return value->asArray();
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

PluginMetadataReader::PluginMetadataReader(QBFeatureServices& services, QBPluginHost& host, std::uint32_t modelId,
                                           std::string pluginGUID)
    : PluginMetadataReader(modelId, pluginGUID, {}, host) {
  source_ = [services = &services, modelId, guid = std::move(pluginGUID)](
                const std::string& name) -> std::optional<std::string> {
    const auto path = services->manifestFilePath(modelId, name, guid);
    if (!path) return std::nullopt;
    corv::trace(kTag, kDetailLevel, "Parsing manifest: %s", path->c_str());
    return readFile(*path);
  };
}

PluginMetadataReader::PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, ManifestSource source,
                                           QBPluginHost& host)
    : modelId_(modelId),
      guid_(std::move(pluginGUID)),
      source_(std::move(source)),
      host_(host) {}

std::optional<plist::Value> PluginMetadataReader::parse(const std::string& manifestName) {
  auto text = source_ ? source_(manifestName) : std::nullopt;
  std::optional<plist::Value> document;
  if (text) document = CorvaneAdditions::JSONObjectWithString(*text);
  if (!document || !document->isDict()) {
    corv::trace(kTag, kErrorLevel, "-- couldn't read manifest %s.", manifestName.c_str());
    return std::nullopt;
  }
  return document;
}

void PluginMetadataReader::parseManifestsIfNeeded() {
  if (parsed_) return;
  parsed_ = true;
  defaults_ = parse("defaults.json");
  tools_ = parse("tools.json");
}

const plist::Array* PluginMetadataReader::tasks() const {
  return tools_ ? filterableArray(tools_->asDict(), "tasks") : nullptr;
}

const plist::Dictionary* PluginMetadataReader::defaults() const { return defaults_ ? defaults_->asDict() : nullptr; }

std::optional<std::int64_t> PluginMetadataReader::numberOf(const plist::Value* value) {
  if (!value) return std::nullopt;
  if (auto integer = value->asInt64()) return integer;
  if (auto flag = value->asBool()) return *flag ? 1 : 0;
  if (value->isReal()) {
    const double real = *value->asReal();
    if (std::isfinite(real) && real > -9.2e18 && real < 9.2e18) return static_cast<std::int64_t>(real);
  }
  return std::nullopt;
}

std::int32_t PluginMetadataReader::taskIdFromName(const std::string& name) {
  parseManifestsIfNeeded();
  if (const plist::Array* all = tasks()) {
    const corv::FoldedWildcardPattern pattern(name);
    for (const auto& element : *all) {
      const std::string* taskName = stringIn(element.asDict(), "name");
      if (!taskName || !pattern.matches(*taskName)) continue;
      const auto id = numberOf(element.asDict()->get("mac_id"));
      return id ? static_cast<std::int32_t>(*id) : 0;
    }
  }
  return 0;
}

std::int32_t PluginMetadataReader::taskIdForControlIdTaskKey(std::uint32_t controlId, const std::string& taskKey) {
  parseManifestsIfNeeded();
  if (!defaults_ || !tools_) return 0;
  const std::string* taskName = nullptr;
  if (controlId == kThumbwheelControlId) {
    taskName = stringIn(dictIn(dictIn(defaults(), "thumbwheel"), "rotate"), taskKey);
  } else if (const plist::Array* controls = filterableArray(defaults(), "control_ids")) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", controlId);
    const corv::FoldedWildcardPattern pattern(id);
    for (const auto& element : *controls) {
      const std::string* entryId = stringIn(element.asDict(), "id");
      if (entryId && pattern.matches(*entryId)) {
        taskName = stringIn(element.asDict(), taskKey);
        break;
      }
    }
  }
  return taskName ? taskIdFromName(*taskName) : 0;
}

std::int32_t PluginMetadataReader::defaultTaskIdForControlId(std::uint32_t controlId) {
  return taskIdForControlIdTaskKey(controlId, "default_task");
}

std::int32_t PluginMetadataReader::defaultColvetTaskIdForControlId(std::uint32_t controlId) {
  return taskIdForControlIdTaskKey(controlId, "default_colvet_task");
}

std::optional<std::map<std::int32_t, std::string>> PluginMetadataReader::taskIdMappings() {
  parseManifestsIfNeeded();
  if (!tools_) return std::nullopt;
  std::map<std::int32_t, std::string> mappings;
  enumerateMacTasksWithBlock([&](const plist::Dictionary& task) {
    const std::string* name = stringIn(&task, "name");
    if (name) mappings.emplace(static_cast<std::int32_t>(*numberOf(task.get("mac_id"))), guid_ + ":" + *name);
  });
  return mappings;
}

bool PluginMetadataReader::pluginTaskHasAutoRepeatOutDelayOutRepeatFound(std::int32_t taskId, std::int32_t* delay,
                                                                         std::int32_t* repeat, bool* found) {
  QBPluginHost& host = host_;
  const auto valueOf = [&](const char* member) {
    char selector[48];
    std::snprintf(selector, sizeof selector, "[mac_id=%d] %s", taskId, member);
    return host.ManifestIntValue("tools.json", modelId_, guid_, {"tasks", selector});
  };
  std::optional<std::int64_t> repeatValue;
  const auto delayValue = valueOf("delay");
  if (delayValue) {
    if (delay) *delay = static_cast<std::int32_t>(*delayValue);
    repeatValue = valueOf("repeat");
    if (repeatValue && repeat) *repeat = static_cast<std::int32_t>(*repeatValue);
  }
  const bool repeats = delayValue && repeatValue;
  if (found) *found = repeats;
  if (repeats) {
    corv::trace(kTag, kDetailLevel, "-- task id: %d has initial delay of %d [ms] and repeat interval of %d [ms]", taskId,
                static_cast<int>(*delayValue), static_cast<int>(*repeatValue));
  } else {
    corv::trace(kTag, kDetailLevel, "-- task id: %d does not have auto repeat required.", taskId);
  }
  return repeats;
}

bool PluginMetadataReader::enumerateMacTasksWithBlock(const std::function<void(const plist::Dictionary&)>& block) {
  parseManifestsIfNeeded();
  if (!block) return true;
  if (const plist::Array* all = tasks()) {
    for (const auto& element : *all) {
      const plist::Dictionary* task = element.asDict();
      if (task && numberOf(task->get("mac_id"))) block(*task);
    }
  }
  return true;
}

const plist::Dictionary* PluginMetadataReader::taskWithMacId(std::int32_t taskId) const {
  if (const plist::Array* all = tasks()) {
    for (const auto& element : *all) {
      const plist::Dictionary* task = element.asDict();
      const auto id = task ? numberOf(task->get("mac_id")) : std::nullopt;
      if (id && *id == taskId) return task;
    }
  }
  return nullptr;
}

std::int64_t PluginMetadataReader::getIntMacParamForTaskWithNameFound(std::int32_t taskId, const std::string& name,
                                                                      bool* found) {
  if (found) *found = false;
  parseManifestsIfNeeded();
  if (const plist::Array* parameters = arrayIn(taskWithMacId(taskId), "mac_params")) {
    for (const auto& element : *parameters) {
      const std::string* parameterName = stringIn(element.asDict(), "name");
      if (!parameterName || *parameterName != name) continue;
      const auto value = numberOf(element.asDict()->get("value"));
      if (!value) return 0;
      if (found) *found = true;
      return *value;
    }
  }
  return 0;
}

std::string PluginMetadataReader::getStringMacParamWithNameFound(const std::string& name, bool* found) {
  if (found) *found = false;
  if (!info_) info_ = parse("info.json");
  const plist::Array* parameters = info_ ? arrayIn(dictIn(info_->asDict(), "info"), "mac_params") : nullptr;
  if (!parameters) return {};
  for (const auto& element : *parameters) {
    const std::string* parameterName = stringIn(element.asDict(), "name");
    if (!parameterName || *parameterName != name) continue;
    const std::string* value = stringIn(element.asDict(), "value");
    if (!value) return {};
    if (found) *found = true;
    return *value;
  }
  return {};
}
