#pragma once
// JSON text to and from property-list values in one call (objects become dictionaries,
// null the null value, integers integers, other numbers reals).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace CorvaneAdditions {

enum JSONReadingOptions : unsigned {
  kJSONReadingFragmentsAllowed = 1u << 2,  // a top-level value that is no object or array
};

enum JSONWritingOptions : unsigned {
  kJSONWritingPrettyPrinted = 1u << 0,
  kJSONWritingSortedKeys = 1u << 1,
  kJSONWritingFragmentsAllowed = 1u << 2,
};

// The value parsed from the text; nullopt for a missing text or on a parse error (the
// reason in error when given). Nesting deeper than plist::kMaxDepth is an error.
std::optional<plist::Value> JSONObjectWithStringOptionsError(const std::optional<std::string>& text, unsigned options,
                                                             std::string* error = nullptr);
std::optional<plist::Value> JSONObjectWithString(const std::optional<std::string>& text);

// The value as JSON text; nullopt when it cannot be written (data, dates, null inside
// no container, a top-level scalar without kJSONWritingFragmentsAllowed).
std::optional<std::string> stringWithJSONObjectOptionsError(const plist::Value& value, unsigned options,
                                                            std::string* error = nullptr);
std::optional<std::string> stringWithJSONObject(const plist::Value& value);

}  // namespace CorvaneAdditions

namespace JSON {

// The dictionary as compact JSON text; nullopt when it holds a value JSON cannot carry.
std::optional<std::string> jsonStringWithError(const plist::Dictionary& dictionary, std::string* error = nullptr);
// The JSON value of the file at path as written (no "~" expansion).
std::optional<plist::Value> loadDictionaryFromJSONFile(const std::filesystem::path& path);
// The same after a leading "~" is expanded to the home folder.
std::optional<plist::Value> loadArrayFromJSONFile(const std::string& path);

}  // namespace JSON
