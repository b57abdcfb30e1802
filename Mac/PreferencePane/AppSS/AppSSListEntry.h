#pragma once
// The rows of the popup's two lists: a marker number standing for a row of its own (spacers,
// the all-applications and add-application rows, labels, separators, the other-application
// entry), a profile the agent keeps, or an application that may get one.

#include <cstdint>
#include <variant>
#include <vector>

#include "Mac/PreferencePane/AppSS/AppSSApplication.h"
#include "Platform/plist/Value.h"

namespace prefpane {

enum AppSSListMarker : std::int64_t {
  AppSSListMarkerTopEndcap = 101,
  AppSSListMarkerAllApplications = 102,
  AppSSListMarkerAddApplication = 103,
  AppSSListMarkerMirelleAppsLabel = 104,
  AppSSListMarkerInstallMirelleProfiles = 105,
  AppSSListMarkerOtherAppsLabel = 106,
  AppSSListMarkerRunningSeparator = 107,
  AppSSListMarkerOtherSeparator = 108,
  AppSSListMarkerOtherEntry = 109,
  AppSSListMarkerBottomEndcap = 110,
};

// Row heights of the markers 101 to 110, in marker order.
inline constexpr double kAppSSMarkerHeights[] = {10, 48, 48, 48, 48, 48, 15, 15, 48, 10};
// Every profile and application row.
inline constexpr double kAppSSEntryRowHeight = 48;

using AppSSListEntry = std::variant<std::int64_t, plist::Dictionary, AppSSApplication>;
using AppSSList = std::vector<AppSSListEntry>;

inline const std::int64_t* markerOf(const AppSSListEntry& entry) { return std::get_if<std::int64_t>(&entry); }
inline bool isMarker(const AppSSListEntry& entry, std::int64_t marker) {
  const std::int64_t* value = markerOf(entry);
  return value && *value == marker;
}

// The height of one entry's row: a marker's from the table, 48 for profiles and applications
// and for numbers 1 to 100, 1 for 0 and numbers above 110.
double heightOfEntry(const AppSSListEntry& entry);
// The sum of the rows' heights.
double heightOfTableViewForData(const AppSSList& list);
// The height of the leading rows that fit whole in `room`: all of them when they fit, else
// as many from the top as fit, so that a list cut to it ends at a row's edge.
double heightOfWholeRowsWithin(const AppSSList& list, double room);
// The height of a list's view given `room`: all the room when every row fits in it, else the
// leading rows that fit whole, so that the view never ends inside a row.
double heightOfListViewWithin(const AppSSList& list, double room);

}  // namespace prefpane
