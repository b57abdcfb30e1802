#pragma once
// Merges further task entries (plug-in tasks) into a control's list of task entries: the
// replaced categories leave the list, every entry gets a "categoryIndex" and an
// "itemIndex", the further entries join their category or open a new one (at the top,
// the bottom, or at the index they carry), and the list is sorted by both numbers.

#include <string>
#include <vector>

#include "Platform/plist/Value.h"

namespace prefpane {

class AssignmentMergeUtility {
 public:
  static void removeItemsFromArrayFromCategories(plist::Array& entries, const std::vector<std::string>& categories);
  static void mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(const plist::Array& additional,
                                                                            plist::Array& target,
                                                                            const std::vector<std::string>& categories);
};

}  // namespace prefpane
