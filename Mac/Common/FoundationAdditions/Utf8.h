#pragma once
// UTF-8 checks and conversions to and from UTF-16 code units.

#include <optional>
#include <string>
#include <string_view>

namespace corv::utf8 {

bool isValid(std::string_view text);
// nullopt when the text is no valid UTF-8.
std::optional<std::u16string> toUtf16(std::string_view text);
// Appends the UTF-8 form of a code point (the caller checks that it is a scalar value).
void appendCodePoint(std::string& out, char32_t codePoint);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view units);

}  // namespace corv::utf8
