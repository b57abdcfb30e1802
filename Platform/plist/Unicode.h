#pragma once
// UTF-8 checks and UTF-8 <-> UTF-16 conversion for the property-list readers and writers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plist::unicode {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
bool isAscii(std::string_view text);

// Valid UTF-8 in, UTF-16 code units out.
std::u16string utf8ToUtf16(std::string_view text);

// UTF-16 code units to UTF-8; nullopt for an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(std::u16string_view units);

}  // namespace plist::unicode
