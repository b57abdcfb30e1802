#pragma once
// One record of a tour's plug-in catalogue: the plug-in, the application it serves, whether
// that application is here and whether the device has its profile already, and later the
// outcome of its installation. Records are shared and never changed: a stage that adds or
// removes a key puts a changed copy in the record's place.

#include <QImage>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace onboarder::tours {

inline constexpr const char* kEntryPluginGUID = "pluginGUID";
inline constexpr const char* kEntryAppBundle = "appBundle";
inline constexpr const char* kEntryFriendlyName = "friendlyName";
inline constexpr const char* kEntryExistingProfile = "existingProfile";
inline constexpr const char* kEntryAppFound = "appFound";
inline constexpr const char* kEntryWhitelisted = "whitelisted";
inline constexpr const char* kEntryPublisher = "publisher";
inline constexpr const char* kEntryInstallResult = "installResult";
inline constexpr const char* kEntryInstallSucceeded = "installSucceeded";
inline constexpr const char* kEntryBundleID = "bundleID";

struct TourPluginEntry {
  plist::Dictionary values;  // every key but the icon
  QImage icon;               // "icon"

  std::string pluginGUID() const { return values.getString(kEntryPluginGUID); }
  std::string appBundle() const { return values.getString(kEntryAppBundle); }
  std::string friendlyName() const { return values.getString(kEntryFriendlyName); }
  bool appFound() const { return values.getBool(kEntryAppFound, false); }
  bool existingProfile() const { return values.getBool(kEntryExistingProfile, false); }
  // The white-list verdict; none when the record has none.
  std::optional<bool> whitelisted() const {
    const plist::Value* verdict = values.get(kEntryWhitelisted);
    if (!verdict) return std::nullopt;
    return verdict->readBool().value_or(false);
  }
};

using TourPluginRecord = std::shared_ptr<const TourPluginEntry>;
using TourPluginList = std::vector<TourPluginRecord>;

// The list with the record at `index` replaced by `entry` (nothing outside the list).
inline void replaceEntryAtIndex(TourPluginList& list, std::size_t index, TourPluginEntry entry) {
  if (index < list.size()) list[index] = std::make_shared<const TourPluginEntry>(std::move(entry));
}

}  // namespace onboarder::tours
