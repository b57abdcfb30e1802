#pragma once
// Small look-ups on property-list arrays.

#include <string_view>

#include "Platform/plist/Value.h"

namespace VoZAdditions {

// The element at index 0 / 1; nullptr when the array is shorter.
const plist::Value* firstObject(const plist::Array& array);
const plist::Value* secondObject(const plist::Array& array);
// YES when that very element (by identity, not by content) is in the array; NO for a
// missing object.
bool containsObjectIdenticalTo(const plist::Array& array, const plist::Value* object);
// YES when an element is a string equal to text.
bool containsString(const plist::Array& array, std::string_view text);

}  // namespace VoZAdditions
