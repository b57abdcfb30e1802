#pragma once
// Base64 (RFC 4648, standard alphabet) for <data> elements of XML property lists.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/plist/Value.h"

namespace plist::base64 {

std::string encode(std::span<const std::uint8_t> bytes);

// Ignores white space; accepts missing trailing padding; nullopt for any other character
// or padding in the middle.
std::optional<Data> decode(std::string_view text);

}  // namespace plist::base64
