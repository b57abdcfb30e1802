#pragma once
// The kinds the campaign data's values must have; a value of another kind counts as
// missing.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace config_values {

// The text under `key`, none when missing or not a text.
const std::string* text(const plist::Dictionary& dictionary, const char* key);
// Whether the value under `key` is present and of the kind its key asks for ("campaign",
// "status": text; "devices": array or, as the readers' default, dictionary; "campaigns":
// array). Other keys: present.
bool isOfItsKind(const char* key, const plist::Value& value);
bool hasValueOfItsKind(const plist::Dictionary& dictionary, const char* key);
// A device entry read as a hexadecimal model id ("0x" prefix allowed); none for a value
// that is no text or holds no hexadecimal digit where the digits are read.
std::optional<std::uint32_t> hexModelId(const plist::Value& entry);

}  // namespace config_values
