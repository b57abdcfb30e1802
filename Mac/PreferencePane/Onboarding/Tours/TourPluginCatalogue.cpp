/*
 * Turns the agent's plug-in rows into the records a tour lists, and sorts, searches and prunes
 * such lists. A scan walks the rows by index, asks for each plug-in's presence, builds a record
 * and keeps it if the admission rule allows. The state of a scan is local to the call; the object
 * itself holds just its context. Lists hold shared constant records, so sorting and pruning copy
 * pointers and leave the input list as it was.
 */
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"

#include <algorithm>
#include <filesystem>

#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

// The agent's row keys.
constexpr const char* kRowPluginGUID = "pluginGUID";
constexpr const char* kRowPath = "path";
constexpr const char* kRowName = "name";
constexpr const char* kRowIconPath = "iconPath";
constexpr const char* kRowWhitelisted = "whitelisted";
constexpr const char* kRowPublisher = "publisher";

// The agent's presence answers the catalogue reads.
constexpr std::int32_t kApplicationFound = 2;
constexpr std::int32_t kProfileExists = 3;

// A missing key and a value that is not a string look the same to the caller.
std::optional<std::string> stringOf(const plist::Dictionary& row, const char* key) {
  const plist::Value* value = row.get(key);
  const std::string* text = value ? value->asString() : nullptr;
  if (!text) return std::nullopt;
  return *text;
}

// Trailing slashes go first, since the file name of "/Applications/Foo.app/" would otherwise be
// empty instead of "Foo.app". The size test keeps a lone "/" from being emptied.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return std::filesystem::path(trimmed).filename().string();
}

bool whitelistedOrUnknown(const TourPluginEntry& record) {
  return record.whitelisted().value_or(true);
}

}  // namespace

// Built on the first call and then shared. Members are compared as exact strings, so an identifier
// in upper case would not match.
const std::set<std::string>& tutorialSetGUIDS() {
  static const std::set<std::string> guids = {
      "e9710460-cf66-49a2-80ed-5ee8a1b267e5", "b230b36c-c624-40e3-a120-5486fdf4df0e",
      "74350dfc-af50-4c6d-a794-713241725690", "847b44c9-a9c5-45f7-927a-a6e1960ad317",
      "5a41d08c-ea91-4958-8543-8721072c6924", "26f0bda7-7562-4c58-8a25-ddb00e9ebabd",
      "26f0bda7-f03f-4e6e-a862-fe90c126ed84", "26f0bda7-a891-4843-aaad-6fbe1d145f0c",
  };
  return guids;
}

TourPluginCatalogue::TourPluginCatalogue(TourPluginCatalogueContext context) : context_(std::move(context)) {}

// Gives no record when the identifier, path, name, whitelisted value or icon is missing, and logs
// which one. A missing publisher is tolerated and becomes "unknown".
std::optional<TourPluginEntry> TourPluginCatalogue::makeRecord(const plist::Dictionary& row, bool found,
                                                               bool existing) const {
  const char* tag = context_.tag;
  auto missing = [tag](const char* key) {
    prefpane::paneLog(tag, 3, "Exception %s", (std::string("no value for key \"") + key + "\"").c_str());
    return std::nullopt;
  };
  const auto guid = stringOf(row, kRowPluginGUID);
  if (!guid) return missing(kRowPluginGUID);
  const auto path = stringOf(row, kRowPath);
  if (!path) return missing(kRowPath);
  const auto name = stringOf(row, kRowName);
  if (!name) return missing(kRowName);
  const plist::Value* whitelisted = row.get(kRowWhitelisted);
  if (!whitelisted) return missing(kRowWhitelisted);

  // Icon sources are tried in order: the row's own image file, the program's icon, the question
  // mark. Each hook may be unset, so it is tested before the call.
  std::optional<QImage> icon;
  if (auto iconPath = stringOf(row, kRowIconPath); iconPath && context_.icons.imageFile)
    icon = context_.icons.imageFile(*iconPath);
  if (!icon && context_.icons.programIcon) icon = context_.icons.programIcon(*path);
  if (!icon && context_.icons.questionMark) icon = context_.icons.questionMark();
  if (!icon) return missing("icon");

  TourPluginEntry record;
  record.icon = *icon;
  record.values.set(kEntryPluginGUID, plist::Value(*guid));
  record.values.set(kEntryAppBundle, plist::Value(lastPathComponent(*path)));
  record.values.set(kEntryFriendlyName, plist::Value(*name));
  record.values.set(kEntryExistingProfile, plist::Value(existing));
  record.values.set(kEntryAppFound, plist::Value(found));
  // Stored just as the agent sent it; whitelistedOrUnknown later reads an unknown flag as true.
  record.values.set(kEntryWhitelisted, *whitelisted);
  record.values.set(kEntryPublisher, plist::Value(stringOf(row, kRowPublisher).value_or("unknown")));
  return record;
}

// Developer mode is asked of the agent for every record and wins over the whitelisted flag, so
// there even a record marked false is listed.
bool TourPluginCatalogue::admits(TourAgentCalls& calls, const TourPluginEntry& record) const {
  if (calls.isDeveloperMode()) {
    prefpane::paneLog(context_.tag, 3, "-- In developer mode, adding plugin:%s", record.pluginGUID().c_str());
    return true;
  }
  if (whitelistedOrUnknown(record)) {
    prefpane::paneLog(context_.tag, 3, "-- Not in developer mode adding signed plugin:%s", record.pluginGUID().c_str());
    return true;
  }
  return false;
}

std::optional<TourPluginList> TourPluginCatalogue::pluginsToScanFor(TourAgent& agent) const {
  const char* tag = context_.tag;
  std::shared_ptr<TourAgentCalls> calls = agent.daemonProxy();
  // No value means the agent could not be reached; an empty list means the scan ran and nothing
  // was kept.
  if (!calls) {
    prefpane::paneLog(tag, 0, "Could not access daemon proxy!");
    return std::nullopt;
  }
  TourPluginList plugins;
  prefpane::paneLog(tag, 3, "===> Starting to scan for plugins...");
  std::optional<std::string> previous;
  bool olderReaderFound = false;
  std::optional<TourPluginEntry> heldNewerReader;

  // The walk ends at the first index without a row, so the agent's indexes must have no gaps.
  for (std::int32_t index = 0;; ++index) {
    const std::optional<plist::Dictionary> row = calls->getPluginInfoAtIndexWithModelId(index, context_.deviceModelId);
    if (!row) break;
    const std::string guid = row->getString(kRowPluginGUID);
    const std::optional<std::string> path = stringOf(*row, kRowPath);
    prefpane::paneLog(tag, 3, "-- Querying for plugin %s (%s)", guid.c_str(), path ? path->c_str() : "(null)");
    // Only neighbouring rows are compared, so the rows of one plug-in must follow each other: A,
    // A, B, A is handled as A, B, A. The first row's path and name stand for the plug-in, even if
    // that row is dropped further down.
    if (previous && *previous == guid) {
      prefpane::paneLog(tag, 3, "-- Path %s is nth path of same plugin. Not presenting multiple entries.",
                        path ? path->c_str() : "(null)");
      continue;
    }
    previous = guid;

    bool found = false;
    bool existing = false;
    switch (calls->isPluginInstalledForModelIdUnitIdMatchGUID(guid, context_.deviceModelId, context_.deviceUnitId,
                                                              true)) {
      case kApplicationFound:
        found = true;
        prefpane::paneLog(tag, 2, "-- A supported application for plugin %s was found",
                          row->getString(kRowName).c_str());
        break;
      case kProfileExists:
        // An existing profile also counts as found, so such a record sorts among the found
        // applications.
        found = existing = true;
        prefpane::paneLog(tag, 2, "-- There is already a profile for %s", path ? path->c_str() : "(null)");
        if (context_.pluginAlreadyInstalled)
          context_.pluginAlreadyInstalled(lastPathComponent(path.value_or("")), stringOf(*row, kRowPublisher));
        break;
      default:
        break;
    }

    // The older reader is listed only if found. A newer reader that was not found is set aside, as
    // the older one may still come in a later row; a newer reader that was found takes the normal
    // path.
    if (context_.acrobatReaderRule) {
      if (guid == kOlderReaderPluginGUID) {
        if (!found) continue;
        olderReaderFound = true;
      } else if (guid == kNewerReaderPluginGUID && !found) {
        if (auto record = makeRecord(*row, found, existing)) heldNewerReader = std::move(record);
        continue;
      }
    }

    std::optional<TourPluginEntry> record = makeRecord(*row, found, existing);
    if (!record) continue;
    prefpane::paneLog(tag, 3, "-- plugin entry description: %s", plist::Value(record->values).describe().c_str());
    if (admits(*calls, *record)) plugins.push_back(std::make_shared<const TourPluginEntry>(std::move(*record)));
  }

  // Decided after the walk, when both readers have been seen. If the older one was found, the held
  // record is dropped; if not, it joins at the end of the list, still marked as not found.
  if (heldNewerReader && !olderReaderFound && admits(*calls, *heldNewerReader))
    plugins.push_back(std::make_shared<const TourPluginEntry>(std::move(*heldNewerReader)));
  prefpane::paneLog(tag, 3, "===> ...plugins scan done.");
  return plugins;
}

TourPluginList TourPluginCatalogue::sortPlugins(const TourPluginList& plugins) {
  TourPluginList sorted = plugins;
  // Found applications come first, then names in plain string order, where capitals precede small
  // letters. A found "Beta" comes before an "Alpha" that was not found; equal records keep their
  // scan order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TourPluginRecord& a, const TourPluginRecord& b) {
    if (a->appFound() != b->appFound()) return a->appFound();
    return a->friendlyName() < b->friendlyName();
  });
  return sorted;
}

// The first match wins when several plug-ins share a bundle name.
std::optional<std::string> TourPluginCatalogue::pluginGUIDFromAppBundleName(
    const std::optional<TourPluginList>& plugins, const std::optional<std::string>& name) {
  if (!plugins || !name) return std::nullopt;
  for (const TourPluginRecord& record : *plugins)
    if (record->appBundle() == *name) return record->pluginGUID();
  return std::nullopt;
}

// Both the name and the identifier must match one record, which tells apart plug-ins that share a
// bundle name. A result is therefore equal to the identifier passed in.
std::optional<std::string> TourPluginCatalogue::pluginGUIDFromAppBundleNameWithCrossCheckGUID(
    const std::optional<TourPluginList>& plugins, const std::string& name, const std::string& pluginGUID) {
  if (!plugins) return std::nullopt;
  for (const TourPluginRecord& record : *plugins)
    if (record->appBundle() == name && record->pluginGUID() == pluginGUID) return record->pluginGUID();
  return std::nullopt;
}

// Keeps the plug-ins of the tutorial set and returns them sorted; when none belongs to it, the
// result is empty.
TourPluginList TourPluginCatalogue::prunePlugins(const TourPluginList& plugins) {
  TourPluginList kept;
  for (const TourPluginRecord& record : plugins)
    if (tutorialSetGUIDS().count(record->pluginGUID())) kept.push_back(record);
  return sortPlugins(kept);
}

}  // namespace onboarder::tours
