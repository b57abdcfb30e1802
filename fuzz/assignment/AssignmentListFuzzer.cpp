// An assignment list from outside: the bytes are the list's file (XML or binary property
// list); it may include itself or a second list made of the same bytes. Its entries are
// then merged with themselves as further entries.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Mac/PreferencePane/Assignment/Lists/AssignmentListReader.h"
#include "Mac/PreferencePane/Assignment/Lists/AssignmentMergeUtility.h"
#include "fuzz/assignment/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::write(fuzzing::folder() / "Fuzzed.plist", bytes);
  fuzzing::write(fuzzing::folder() / "Other.plist", bytes);
  static const prefpane::TaskIdMappings mappings = prefpane::TaskIdMappings::defaultsForDeviceType(3);
  prefpane::AssignmentListReader reader(fuzzing::folder());
  plist::Array entries = reader.listFromAssignmentListDefaultTaskLastTaskShortListTaskIdMappingsLocalizedStringForKey(
      "Fuzzed", std::nullopt, std::nullopt, std::nullopt, mappings, [](const std::string& name) { return name; });
  const plist::Array further = entries;
  prefpane::AssignmentMergeUtility::mergeAdditionalAssignmentsFromArrayIntoArrayReplaceCategories(further, entries,
                                                                                                 {"recommended"});
  return 0;
}
