#pragma once
// The questions both manifest versions answer the same way, asked of their JSON documents:
// the identity in "info", the served applications in "info"."mac_paths", and the tool,
// option and task searches of a tools document. Names are compared byte for byte, arrays
// walked in file order, the first match decides. Every function here throws the JSON
// helpers' exception on content it cannot use; Guarded turns that into the query's default.

#include <functional>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

namespace ManifestQueries {

using Corvane::RapidJsonUtils::RapidJsonDoc;

struct Identity {
  std::string executableName;
  std::string name;
  std::string publisher = "Unknown";
  std::string version;
  std::string apiVersion;
};

// Reads "info"'s "mac_bundle" (optional), "name" (required), "publisher", "version" and, when
// asked, "api_version" (optional), in that order; what was read before a failure stays.
void ReadIdentity(const RapidJsonDoc& document, Identity& identity, bool withApiVersion);

// Updates `result` as entries apply, so a failure leaves the result reached so far. The
// disabling text names the class in its log line.
void ExecutablePathForVersion(const RapidJsonDoc& document, const std::string& applicationVersion,
                              std::string& result, const char* pluginClass, const char* function);
bool HasExecutablePath(const RapidJsonDoc& document, const std::string& path);
bool ExecutablePathAtIndex(const RapidJsonDoc& document, int index, std::string& path, std::string& nameSuffix);
int ProfileApplicationPathCount(const RapidJsonDoc& document);

bool ValidToolId(const RapidJsonDoc& tools, const std::string& tool);
// With readMacParams, an option's "mac_params" entry "ratchet_enabled" overrides the option's.
bool RatchetMode(const RapidJsonDoc& tools, const std::string& tool, const std::string& option, bool readMacParams,
                 const char* function);
bool HasBuiltinAction(const RapidJsonDoc& tools, const std::string& tool, const std::string& option,
                      const char* function);
int TaskIdForToolOption(const RapidJsonDoc& tools, const std::string& tool, const std::string& option);
int TaskIdForTaskName(const RapidJsonDoc& tools, const std::string& taskName, bool& found);
bool RatchetModeForTaskName(const RapidJsonDoc& tools, const std::string& taskName);
bool HasTask(const RapidJsonDoc& tools, const std::string& taskName);

// Runs the query; on the JSON helpers' exception logs "Caught RapidJsonUtils Exception: %s"
// (level 0) and gives the fallback. With anyStandardException, another standard exception
// (a model without a tools file, say) is logged as "Caught exception: %s" and gives it too.
template <typename R>
R Guarded(const char* function, bool anyStandardException, R fallback, const std::function<R()>& query) {
  try {
    return query();
  } catch (const Corvane::RapidJsonUtils::Exception& error) {
    plugin_log::trace(plugin_log::kUntagged, 0, function, "Caught RapidJsonUtils Exception: %s", error.what());
  } catch (const std::exception& error) {
    if (!anyStandardException) throw;
    plugin_log::trace(plugin_log::kUntagged, 0, function, "Caught exception: %s", error.what());
  }
  return fallback;
}

}  // namespace ManifestQueries
