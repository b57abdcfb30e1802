#include "Mac/Daemon/features/dial/QB4600DialSettings.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {
constexpr const char* kTag = "QB4600_Dev651EImplementation";

// Typed looks into a manifest: a value of the wrong type is none.
const plist::Dictionary* dictAt(const plist::Value* value) { return value ? value->asDict() : nullptr; }
const plist::Dictionary* dictAt(const plist::Dictionary* d, const std::string& key) {
  return d ? dictAt(d->get(key)) : nullptr;
}
const plist::Array* arrayAt(const plist::Dictionary* d, const std::string& key) {
  const plist::Value* value = d ? d->get(key) : nullptr;
  return value ? value->asArray() : nullptr;
}
std::optional<std::string> stringAt(const plist::Dictionary* d, const std::string& key) {
  const plist::Value* value = d ? d->get(key) : nullptr;
  if (!value || !value->isString()) return std::nullopt;
  return *value->asString();
}
std::optional<std::int64_t> numberAt(const plist::Dictionary* d, const std::string& key) {
  const plist::Value* value = d ? d->get(key) : nullptr;
  if (!value) return std::nullopt;
  if (auto integer = value->asInt64()) return integer;
  if (auto real = value->asReal()) {
    if (*real >= -9.2e18 && *real <= 9.2e18) return static_cast<std::int64_t>(*real);
  }
  return std::nullopt;
}
bool contains(const plist::Array* names, const std::string& name) {
  if (!names) return false;
  for (const auto& element : *names)
    if (element.isString() && *element.asString() == name) return true;
  return false;
}

// The built-in id of a task: the last tools entry of that name with a "mac_id" below 30000.
std::optional<int> builtInTaskId(const plist::Dictionary* tools, const std::string& name) {
  std::optional<int> id;
  if (const plist::Array* tasks = arrayAt(tools, "tasks"))
    for (const auto& element : *tasks) {
      const plist::Dictionary* task = element.asDict();
      if (stringAt(task, "name") != name) continue;
      const auto macId = numberAt(task, "mac_id");
      if (macId && *macId < QB4600DialSettings::kFirstGlobalPluginTaskId && *macId >= INT32_MIN)
        id = static_cast<int>(*macId);
    }
  return id;
}

// The "develop" tool's options of a tools document, as name -> enabled.
plist::Dictionary developToolOptions(const plist::Value& document) {
  plist::Dictionary options;
  const plist::Array* tools = arrayAt(document.asDict(), "tools");
  if (!tools) return options;
  for (const auto& element : *tools) {
    const plist::Dictionary* tool = element.asDict();
    if (stringAt(tool, "name") != std::string("develop")) continue;
    if (const plist::Array* list = arrayAt(tool, "tool_options"))
      for (const auto& option : *list) {
        const plist::Dictionary* entry = option.asDict();
        const auto name = stringAt(entry, "name");
        if (!name) continue;
        const plist::Value* enabled = entry->get("enabled");
        options.set(*name, enabled && enabled->asBool().value_or(enabled->asInt64().value_or(0) != 0));
      }
  }
  return options;
}
}  // namespace

std::string QB4600DialSettings::taskIdText(int taskId) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(taskId));
  return text;
}

plist::Dictionary QB4600DialSettings::settingsForPlugin(const std::string& guid,
                                                       const std::optional<plist::Value>& defaults,
                                                       const std::optional<plist::Value>& tools,
                                                       const AssignmentDataLookup& assignmentData,
                                                       const CustomizationLookup& customization) {
  corv::trace(kTag, 3, "Figuring out settings for plugin: %s", guid.c_str());
  int nextPluginTaskId = guid == kDaemonGlobalPluginGUID ? kFirstGlobalPluginTaskId : kFirstPluginTaskId;
  std::map<std::string, int> taskIds;
  plist::Dictionary taskMappings;
  plist::Dictionary events;
  const plist::Dictionary* vantor = dictAt(defaults ? defaults->asDict() : nullptr, "vantor");
  const plist::Dictionary* toolsManifest = tools ? tools->asDict() : nullptr;

  for (const char* action : kDialActions) {
    corv::trace(kTag, 3, "-- action: %s", action);
    plist::Dictionary event{{"assignments", plist::Dictionary{}}};
    const plist::Dictionary* info = dictAt(vantor, action);
    if (!info) {
      corv::trace(kTag, 0, "-- action %s information missing from manifest!", action);
      events.set(action, std::move(event));
      continue;
    }
    const auto defaultTask = stringAt(info, "default_task");
    const plist::Array* shortList = arrayAt(info, "short_list");
    plist::Dictionary assignments;
    std::optional<plist::Dictionary> actionData;
    if (const plist::Array* tasks = arrayAt(info, "tasks"))
      for (const auto& element : *tasks) {
        if (!element.isString()) continue;
        const std::string name = *element.asString();
        corv::trace(kTag, 4, "     -- short list: %s", name.c_str());
        plist::Dictionary entry;
        if (defaultTask == name)
          entry.set("default", true);
        else if (contains(shortList, name))
          entry.set("recommendedPriority", 1);
        if (name == "none") entry.set("last", true);

        if (!taskIds.count(name)) {
          if (const auto builtIn = builtInTaskId(toolsManifest, name)) {
            taskIds[name] = *builtIn;
            if (!actionData) actionData = plist::Dictionary{};
            if (auto data = assignmentData ? assignmentData(*builtIn) : std::nullopt)
              actionData->set(taskIdText(*builtIn), std::move(*data));
            else
              corv::trace(kTag, 4, "        -- no assignment data for task ID: %d", *builtIn);
          } else {
            corv::trace(kTag, 4, "        -- this is a plugin task");
            taskIds[name] = nextPluginTaskId++;
          }
          const int id = taskIds[name];
          taskMappings.set(taskIdText(id), guid + ":" + name);
          if (guid == kLightroomPluginGUID && std::string(action) == "rotate" &&
              !(actionData && actionData->contains(taskIdText(id)))) {
            corv::trace(kTag, 4, "       -- Lightroom plugin, rotate action");
            std::optional<plist::Value> document = customization ? customization() : std::nullopt;
            if (!document) document = tools;
            plist::Dictionary toolOptions = document ? developToolOptions(*document) : plist::Dictionary{};
            if (!actionData) actionData = plist::Dictionary{};
            actionData->set(taskIdText(id), plist::Dictionary{{"develop", plist::Dictionary{{"toolOptions", toolOptions}}}});
          }
        }
        assignments.set(taskIdText(taskIds[name]), std::move(entry));
      }
    event.set("assignments", std::move(assignments));
    if (defaultTask && taskIds.count(*defaultTask)) event.set("currentAssignment", taskIds[*defaultTask]);
    if (actionData) {
      if (std::string(action) == "rotate" && actionData->contains(taskIdText(kZoomTaskId))) {
        plist::Dictionary zoom = *actionData->getDict(taskIdText(kZoomTaskId));
        zoom.set("zoomMultiplicationFactor", kZoomMultiplicationFactor);
        actionData->set(taskIdText(kZoomTaskId), std::move(zoom));
      }
      event.set("assignmentData", std::move(*actionData));
    }
    events.set(action, std::move(event));
  }
  return plist::Dictionary{
      {"0x4600", plist::Dictionary{{"taskMappings", std::move(taskMappings)}, {"events", std::move(events)}}}};
}
