#pragma once
// Values at key paths in manifest JSON. A key path is a list of steps from the root: a
// member name, or an element selector "[field=value] member" that picks, from an array,
// the member of the first object whose field holds the value (a text equal byte for byte,
// or a number whose 32-bit integer value is written so) and that has the member. A member
// that is null counts as missing. `found` is true only when the whole path was walked and
// the value converted; access errors raise Corvane::RapidJsonUtils::Exception.

#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

namespace Corvane::RapidJsonUtils {

using KeyPath = std::vector<std::string>;

std::string stringValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found);
int intValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found);
bool boolValueFromJsonValue(const RapidJsonValue& value, const KeyPath& keyPath, bool& found);
std::string stringValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found);
int intValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found);
bool boolValueFromJsonDocument(const RapidJsonDoc& document, const KeyPath& keyPath, bool& found);

// The value one selector step picks from `value`, or `value` itself (matched false) when
// the step is no selector or selects nothing.
RapidJsonValue JsonValueMatchingPredicate(const RapidJsonValue& value, const std::string& step, bool& matched);

}  // namespace Corvane::RapidJsonUtils
