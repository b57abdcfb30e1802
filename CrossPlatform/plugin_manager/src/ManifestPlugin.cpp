/*
 * Answers the package questions by pairing a document with a `ManifestQueries` function and
 * running both under a guard that turns exceptions into a default. Identity questions catch only
 * the JSON helpers' exception, while model questions go through `Search`, where the version's
 * rules decide whether other standard exceptions are caught as well. The documents come from the
 * derived class, which loads them with `ReadManifest`.
 */
#include "CrossPlatform/plugin_manager/src/ManifestPlugin.h"

#include "CrossPlatform/plugin_manager/src/ManifestFile.h"

using ManifestQueries::Guarded;

// Text that was read but did not parse is still kept under its path, replacing an earlier entry.
// When nothing could be read, an earlier entry for that path stays.
bool ManifestPlugin::ReadManifest(const std::string& path, Document& document) {
  std::string text;
  const bool parsed = ManifestFile::Read(path, document, text);
  if (parsed || !text.empty()) readManifests_[path] = std::move(text);
  return parsed;
}

const std::string ManifestPlugin::ExecutablePathForVersion(const std::string& applicationVersion) const {
  // Taken outside the lambda, where the macro would name the lambda's call operator instead of
  // this method.
  const char* function = __PRETTY_FUNCTION__;
  // The fallback is set before the query, which changes `result` in place. The guard's own return
  // value is therefore ignored: after an exception the last path reached, or else the executable
  // name, is returned.
  std::string result = identity_.executableName;
  Guarded<bool>(function, false, false, [&] {
    ManifestQueries::ExecutablePathForVersion(IdentityDocument(), applicationVersion, result, rules_.className,
                                              function);
    return true;
  });
  return result;
}

bool ManifestPlugin::HasExecutablePath(const std::string& path) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, false, false,
                       [&] { return ManifestQueries::HasExecutablePath(IdentityDocument(), path); });
}

// True can also mean that the entry has only a "name_suffix"; `path` then keeps what the caller
// put in it.
bool ManifestPlugin::ExecutablePathAtIndex(int index, std::string& path) const {
  std::string nameSuffix;
  return ExecutablePathAtIndex(index, path, nameSuffix);
}

bool ManifestPlugin::ExecutablePathAtIndex(int index, std::string& path, std::string& nameSuffix) const {
  return Guarded<bool>(__PRETTY_FUNCTION__, false, false, [&] {
    return ManifestQueries::ExecutablePathAtIndex(IdentityDocument(), index, path, nameSuffix);
  });
}

int ManifestPlugin::GetProfileApplicationPathCount() const {
  return Guarded<int>(__PRETTY_FUNCTION__, false, 0,
                      [&] { return ManifestQueries::ProfileApplicationPathCount(IdentityDocument()); });
}

// `SearchedTools` is called inside the lambda, here and in the methods below, so that an exception
// for an unknown model falls under the guard too.
bool ManifestPlugin::ValidToolId(ModelId model, const std::string& tool) const {
  return Search<bool>(__PRETTY_FUNCTION__, false,
                      [&] { return ManifestQueries::ValidToolId(SearchedTools(model), tool); });
}

bool ManifestPlugin::RatchetMode(ModelId model, const std::string& tool, const std::string& option) const {
  const char* function = __PRETTY_FUNCTION__;
  return Search<bool>(function, false, [&] {
    return ManifestQueries::RatchetMode(SearchedTools(model), tool, option, rules_.readsOptionMacParams, function);
  });
}

bool ManifestPlugin::HasBuiltinAction(ModelId model, const std::string& tool, const std::string& option) const {
  const char* function = __PRETTY_FUNCTION__;
  return Search<bool>(function, false,
                      [&] { return ManifestQueries::HasBuiltinAction(SearchedTools(model), tool, option, function); });
}

// Gives 0 both when nothing matches and when the query fails.
int ManifestPlugin::TaskIdForToolOption(ModelId model, const std::string& tool, const std::string& option) const {
  return Search<int>(__PRETTY_FUNCTION__, 0,
                     [&] { return ManifestQueries::TaskIdForToolOption(SearchedTools(model), tool, option); });
}

int ManifestPlugin::TaskIdForTaskName(ModelId model, const std::string& taskName, bool& found) const {
  // Cleared here as well as in the query, because `SearchedTools` may throw before the query
  // starts.
  found = false;
  return Search<int>(__PRETTY_FUNCTION__, 0,
                     [&] { return ManifestQueries::TaskIdForTaskName(SearchedTools(model), taskName, found); });
}

bool ManifestPlugin::RatchetModeForTaskName(ModelId model, const std::string& taskName) const {
  return Search<bool>(__PRETTY_FUNCTION__, false,
                      [&] { return ManifestQueries::RatchetModeForTaskName(SearchedTools(model), taskName); });
}

bool ManifestPlugin::HasTask(ModelId model, const std::string& taskName) const {
  return Search<bool>(__PRETTY_FUNCTION__, false,
                      [&] { return ManifestQueries::HasTask(SearchedTools(model), taskName); });
}
