#pragma once
// JSON from a text that may start with a UTF-8 byte-order mark.

#include <nlohmann/json.hpp>
#include <string_view>

namespace corv::sso {

// Raises the JSON parse error.
nlohmann::json parse_json_text(std::string_view text);

// Compact JSON text (no spaces, UTF-8 as it stands); invalid UTF-8 in a string becomes U+FFFD
// instead of an error, so a request can always be built.
std::string compact_json(const nlohmann::json& value);

}  // namespace corv::sso
