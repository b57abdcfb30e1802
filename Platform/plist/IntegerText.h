#pragma once
// The text form of integers in XML property lists: decimal with an optional sign, or
// hexadecimal after "0x" (as plistlib reads), surrounded by optional white space.

#include <optional>
#include <string_view>

#include "Platform/plist/Value.h"

namespace plist::integertext {

// An integer Value within [INT64_MIN, UINT64_MAX]; nullopt for anything else, including
// trailing characters ("12abc").
std::optional<Value> parse(std::string_view text);

}  // namespace plist::integertext
