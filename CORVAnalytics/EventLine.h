#pragma once
// One line of the analytics pipe: an event dictionary as a JSON object with the members
// "app", "major", "minor", "build", "evcat", "evname", "evdata", "evdata2", "evstatus",
// "evgroup" and "evextra" in that order, every value a JSON string, no blanks, ended by
// a line feed.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace corv {

// The contents of a JSON string holding `text` (quote, backslash and control characters
// escaped; bytes that are not UTF-8 replaced).
std::string jsonStringContents(std::string_view text);

// JSON text of any value: a dictionary or an array as a whole document, any other value
// alone ("abc" with its quotes, 7 as 7). None when the value has no JSON form (data, a
// date, a number that is not finite, a null).
std::optional<std::string> jsonTextOf(const plist::Value& value);

// "app":"..","major":"..","minor":"..","build":"..",  (the fixed part of every line).
std::string eventLinePrefix(std::string_view application, std::string_view major, std::string_view minor,
                            std::string_view build);

// The line of one event, with its line feed; none without a non-empty text "evcat" or
// with extra data that has no JSON form.
std::optional<std::string> eventLine(const std::string& prefix, const plist::Dictionary& event);

}  // namespace corv
