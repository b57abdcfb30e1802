#pragma once
// The text form of dates in XML property lists: "YYYY-MM-DDTHH:MM:SSZ" (UTC, proleptic
// Gregorian calendar), as Foundation and plistlib write it.

#include <optional>
#include <string>
#include <string_view>

namespace plist::datetext {

// Accepts "YYYY[-MM[-DD[THH[:MM[:SS[.fraction]]]]]]Z" with surrounding white space; the
// result is seconds since 2001-01-01T00:00:00Z. nullopt for anything else or an
// impossible date.
std::optional<double> parse(std::string_view text);

// Whole seconds (rounded down); nullopt for a non-finite date or one outside the years
// 0000-9999.
std::optional<std::string> format(double secondsSinceReferenceDate);

}  // namespace plist::datetext
