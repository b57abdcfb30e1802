#pragma once
// The dictionary rules the device object builds effective settings with.
//
//   mergeMissing(r, o)   adds to r every key of o that r lacks; where both hold
//                        dictionaries they merge the same way; otherwise r's value stays
//                        (arrays are never merged into one another)
//   difference(r, o)     r's entries that o lacks or holds differently; nested dictionaries
//                        keep only their differing entries
//   valuesFrom(r, o)     for every key of r that o holds, o's value (nested dictionaries the
//                        same way)

#include <string>
#include <string_view>
#include <vector>

#include "Platform/plist/Value.h"

namespace settings_dictionaries {

void mergeMissing(plist::Dictionary& receiver, const plist::Dictionary& other);
// mergeMissing leaving out other's top-level entry `skipped`, which is not even copied.
void mergeMissingExcept(plist::Dictionary& receiver, const plist::Dictionary& other, std::string_view skipped);
// A copy of `first` with `rest` merged in (first's values win).
plist::Dictionary merged(plist::Dictionary first, const plist::Dictionary& rest);
plist::Dictionary difference(const plist::Dictionary& receiver, const plist::Dictionary& old);
plist::Dictionary valuesFrom(const plist::Dictionary& receiver, const plist::Dictionary& other);
// The dictionary at a key path, or null.
const plist::Dictionary* dictAt(const plist::Dictionary& root, const std::vector<std::string>& path);
plist::Dictionary* dictAt(plist::Dictionary& root, const std::vector<std::string>& path);
// Removes a key (a string entry) or the value at a key path (an array of strings).
void removeKeyOrPath(plist::Dictionary& dictionary, const plist::Value& keyOrPath);

}  // namespace settings_dictionaries
