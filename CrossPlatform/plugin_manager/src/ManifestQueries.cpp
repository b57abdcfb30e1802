/*
 * Walks the manifest's JSON arrays to answer questions about applications, tools, options and
 * tasks. Option searches share `walkOptions`, whose callback both takes the value and decides
 * whether the walk ends; task lookups share `findTask`, and plain existence checks share
 * `hasNamed`. `TaskIdForToolOption` joins the first two, going from an option to its task's id. No
 * state is kept between calls, and exceptions pass through to the caller's guard.
 */
#include "CrossPlatform/plugin_manager/src/ManifestQueries.h"

#include <cstdlib>

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

namespace ManifestQueries {
namespace {

using Corvane::RapidJsonUtils::RapidJsonValue;

// For members that must be there: an absent one ends the whole query with an exception, so callers
// test `HasMember` first wherever a member is optional.
std::string text(const RapidJsonValue& value, const char* member) { return value[member].Get<std::string>(); }

// Calls rule for every option named `option` of every tool named `tool`, until it says done.
bool walkOptions(const RapidJsonDoc& tools, const std::string& tool, const std::string& option,
                 const std::function<bool(const RapidJsonValue&)>& rule) {
  // A rule that returns false lets the walk go on to later options of the same name, also those
  // under a later tool of the same name. The result tells whether some rule said done.
  for (const RapidJsonValue& entry : tools["tools"]) {
    if (text(entry, "name") != tool) continue;
    for (const RapidJsonValue& candidate : entry["tool_options"])
      if (text(candidate, "name") == option && rule(candidate)) return true;
  }
  return false;
}

// The first "tasks" entry named `taskName` that has `member`; false when there is none.
bool findTask(const RapidJsonDoc& tools, const std::string& taskName, const char* member,
              const std::function<void(const RapidJsonValue&)>& use) {
  for (const RapidJsonValue& task : tools["tasks"]) {
    // A task of the right name without `member` is passed over, so a later duplicate that has it
    // can still answer.
    if (text(task, "name") != taskName || !task.HasMember(member)) continue;
    use(task);
    return true;
  }
  return false;
}

// Stops at the first match, so unusable entries behind it do not matter, while one before it that
// has no name ends the query.
bool hasNamed(const RapidJsonDoc& tools, const char* list, const std::string& name) {
  for (const RapidJsonValue& entry : tools[list])
    if (text(entry, "name") == name) return true;
  return false;
}

}  // namespace

void ReadIdentity(const RapidJsonDoc& document, Identity& identity, bool withApiVersion) {
  const RapidJsonValue info = document["info"];
  // Read ahead of the required name, so a document without "name" still supplies the executable
  // name; publisher and version then keep their earlier values.
  if (info.HasMember("mac_bundle")) identity.executableName = text(info, "mac_bundle");
  identity.name = text(info, "name");
  if (info.HasMember("publisher")) identity.publisher = text(info, "publisher");
  if (info.HasMember("version")) identity.version = text(info, "version");
  if (withApiVersion && info.HasMember("api_version")) identity.apiVersion = text(info, "api_version");
}

// The last entry that applies wins, not the one with the highest minimum. For application "24.1.0"
// and minimums 22, 25 and 23 in file order, the first sets `result`, the second is logged and
// skipped, and the third replaces the first.
void ExecutablePathForVersion(const RapidJsonDoc& document, const std::string& applicationVersion,
                              std::string& result, const char* pluginClass, const char* function) {
  const std::vector<std::string> application = split(applicationVersion, ".");
  if (application.empty()) return;
  const RapidJsonValue info = document["info"];
  if (!info.HasMember("mac_paths")) return;
  // Only major versions count, so "24.0" satisfies a minimum of "24.5". Text without leading
  // digits becomes 0 and falls below every positive minimum.
  const int applicationMajor = std::atoi(application.front().c_str());
  for (const RapidJsonValue& entry : info["mac_paths"]) {
    if (!entry.HasMember("mac_minimum_supported_version")) continue;
    const std::vector<std::string> minimum = split(text(entry, "mac_minimum_supported_version"), ".");
    if (minimum.empty()) continue;
    const int minimumMajor = std::atoi(minimum.front().c_str());
    if (applicationMajor < minimumMajor) {
      plugin_log::trace(plugin_log::kUntagged, 3, function, "Disabling %s, App version %d, Supported Min version %d",
                        pluginClass, applicationMajor, minimumMajor);
      continue;
    }
    // There is no break here, since later entries may still replace the result. An entry that
    // applies must have a "path"; without one the query throws, keeping the earlier result.
    result = resolve_symlink(text(entry, "path"));
  }
}

bool HasExecutablePath(const RapidJsonDoc& document, const std::string& path) {
  const RapidJsonValue info = document["info"];
  if (!info.HasMember("mac_paths")) return false;
  // Only the manifest's side goes through `resolve_symlink`; `path` is compared as given, so the
  // caller should pass it in resolved form.
  for (const RapidJsonValue& entry : info["mac_paths"])
    if (entry.HasMember("path") && resolve_symlink(text(entry, "path")) == path) return true;
  return false;
}

bool ExecutablePathAtIndex(const RapidJsonDoc& document, int index, std::string& path, std::string& nameSuffix) {
  const RapidJsonValue info = document["info"];
  if (!info.HasMember("mac_paths") || index < 0) return false;
  const RapidJsonValue paths = info["mac_paths"];
  int at = 0;
  for (const RapidJsonValue& entry : paths) {
    // Every entry takes up an index, with or without a path, in step with
    // `ProfileApplicationPathCount`.
    if (at++ != index) continue;
    const bool hasPath = entry.HasMember("path");
    if (hasPath) path = resolve_symlink(text(entry, "path"));
    // Either member is enough for true. With only "path", `nameSuffix` is left alone; with only
    // "name_suffix", `path` is; with neither, the result is false and both keep their contents.
    if (!entry.HasMember("name_suffix")) return hasPath;
    nameSuffix = text(entry, "name_suffix");
    return true;
  }
  return false;
}

int ProfileApplicationPathCount(const RapidJsonDoc& document) {
  const RapidJsonValue info = document["info"];
  if (!info.HasMember("mac_paths")) return 0;
  int count = 0;
  // Counts entries of any content, so valid indexes for `ExecutablePathAtIndex` run from 0 to the
  // count less one.
  for (auto it = info["mac_paths"].begin(), end = info["mac_paths"].end(); it != end; ++it) ++count;
  return count;
}

bool ValidToolId(const RapidJsonDoc& tools, const std::string& tool) { return hasNamed(tools, "tools", tool); }

bool RatchetMode(const RapidJsonDoc& tools, const std::string& tool, const std::string& option, bool readMacParams,
                 const char* function) {
  bool ratchet = false;
  walkOptions(tools, tool, option, [&](const RapidJsonValue& found) {
    // Required even where "mac_params" overrides it: an option without it throws before the
    // parameters are looked at.
    ratchet = found["ratchet_enabled"].Get<bool>();
    if (readMacParams && found.HasMember("mac_params")) {
      for (const RapidJsonValue& parameter : found["mac_params"]) {
        // The first parameter of this name decides. An option with "ratchet_enabled" false and a
        // parameter {"name":"ratchet_enabled","value":true} gives true with `readMacParams` and
        // false without.
        if (!parameter.HasMember("name") || text(parameter, "name") != "ratchet_enabled") continue;
        ratchet = parameter["value"].Get<bool>();
        break;
      }
    }
    plugin_log::trace(plugin_log::kUntagged, 3, function, "Ratchet mode for tool: %s option: %s is: %s", tool.c_str(),
                      option.c_str(), ratchet ? "Ratchet" : "Free wheel");
    // The first matching option settles the answer, unlike the two searches below, which pass over
    // options lacking their member.
    return true;
  });
  return ratchet;
}

bool HasBuiltinAction(const RapidJsonDoc& tools, const std::string& tool, const std::string& option,
                      const char* function) {
  bool builtin = false;
  walkOptions(tools, tool, option, [&](const RapidJsonValue& found) {
    // Returning false keeps looking, so a later option of the same name may supply the member; if
    // none does, the answer is false and nothing is logged.
    if (!found.HasMember("builtin_action")) return false;
    builtin = found["builtin_action"].Get<bool>();
    plugin_log::trace(plugin_log::kUntagged, 3, function, "Action for tool: %s option: %s is: %s", tool.c_str(),
                      option.c_str(), builtin ? "built-in" : "handled by the plugin");
    return true;
  });
  return builtin;
}

// An option with "task" "SizeUp" and a task {"name":"SizeUp","mac_id":42} give 42. The result 0
// does not tell a missing task from one whose id is 0.
int TaskIdForToolOption(const RapidJsonDoc& tools, const std::string& tool, const std::string& option) {
  int taskId = 0;
  walkOptions(tools, tool, option, [&](const RapidJsonValue& found) {
    if (!found.HasMember("task")) return false;
    // The outcome of the task lookup steers the option walk: when the named task has no usable
    // entry, the next option of that name is tried.
    return findTask(tools, text(found, "task"), "mac_id",
                    [&](const RapidJsonValue& task) { taskId = task["mac_id"].Get<int>(); });
  });
  return taskId;
}

// `found` is what separates an id of 0 from no such task.
int TaskIdForTaskName(const RapidJsonDoc& tools, const std::string& taskName, bool& found) {
  found = false;
  int taskId = 0;
  findTask(tools, taskName, "mac_id", [&](const RapidJsonValue& task) {
    found = true;
    taskId = task["mac_id"].Get<int>();
  });
  return taskId;
}

bool RatchetModeForTaskName(const RapidJsonDoc& tools, const std::string& taskName) {
  bool ratchet = false;
  // A task without the member counts as absent and yields false, where `RatchetMode` would throw
  // for an option.
  findTask(tools, taskName, "ratchet_enabled",
           [&](const RapidJsonValue& task) { ratchet = task["ratchet_enabled"].Get<bool>(); });
  return ratchet;
}

bool HasTask(const RapidJsonDoc& tools, const std::string& taskName) { return hasNamed(tools, "tasks", taskName); }

}  // namespace ManifestQueries
