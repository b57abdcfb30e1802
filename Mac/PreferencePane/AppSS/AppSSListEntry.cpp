/*
 * Turns list entries into row heights and adds them up, so that a list's view can be cut at a
 * row's edge.
 */
#include "Mac/PreferencePane/AppSS/AppSSListEntry.h"

namespace prefpane {

double heightOfEntry(const AppSSListEntry& entry) {
  const std::int64_t* number = markerOf(entry);
  if (!number) return kAppSSEntryRowHeight;
  const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
  if (v == 0 || v > AppSSListMarkerBottomEndcap) return 1;
  // The marker's distance from 101 is the table index: 107 gives index 6, height 15.
  if (v >= AppSSListMarkerTopEndcap) return kAppSSMarkerHeights[v - AppSSListMarkerTopEndcap];
  return kAppSSEntryRowHeight;
}

double heightOfTableViewForData(const AppSSList& list) {
  double sum = 0;
  for (const AppSSListEntry& entry : list) sum += heightOfEntry(entry);
  return sum;
}

double heightOfWholeRowsWithin(const AppSSList& list, double room) {
  double sum = 0;
  for (const AppSSListEntry& entry : list) {
    const double row = heightOfEntry(entry);
    if (sum + row > room) break;
    sum += row;
  }
  return sum;
}

// Rows of 10, 48 and 48 need 106: room 200 gives 200, room 100 gives 58.
double heightOfListViewWithin(const AppSSList& list, double room) {
  return heightOfTableViewForData(list) <= room ? room : heightOfWholeRowsWithin(list, room);
}

}  // namespace prefpane
