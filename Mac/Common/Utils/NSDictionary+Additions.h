#pragma once
// Differences, projections, look-ups and removal on property-list dictionaries.

#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/Utils/MergeNode.h"
#include "Platform/plist/Value.h"

namespace DictionaryAdditions {

// The receiver's entries missing from old or differing from it; where both values are
// dictionaries, the entry is their recursive difference.
plist::Dictionary differenceWithDictionary(const plist::Dictionary& receiver, const plist::Dictionary& old);

// Every change from old to the receiver: a nested result for two dictionaries, else a
// record {"type": "changed"|"added"|"removed", "newValue", "oldValue"} with values as
// their description texts and the null value for the missing side.
plist::Dictionary differenceWithDictionaryVerbose(const plist::Dictionary& receiver, const plist::Dictionary& old);

// For each key of the receiver that other has: other's value when neither is a
// dictionary, the recursive projection when both are, nothing otherwise.
plist::Dictionary dictionaryWithValuesFromDictionary(const plist::Dictionary& receiver, const plist::Dictionary& other);

bool containsKey(const plist::Dictionary& dictionary, const std::string& key);
bool containsKeyForKey(const plist::Dictionary& dictionary, const std::string& key1, const std::string& key2);
const plist::Value* objectForKeyForKey(const plist::Dictionary& dictionary, const std::string& key1,
                                       const std::string& key2);
std::optional<std::string> stringForKey(const plist::Dictionary& dictionary, const std::string& key);

// Removes the entry the key path names: one key removes it; a longer path descends into
// a mutable dictionary and removes the emptied level, leaves an immutable one alone, and
// removes the first key when its value is no dictionary.
void removeHierarchicalEntries(corv::MergeNode& dictionary, const std::vector<std::string>& path);
// The same on a tree that is mutable throughout (as the settings store keeps it).
void removeHierarchicalEntries(plist::Dictionary& dictionary, const std::vector<std::string>& path);

}  // namespace DictionaryAdditions
