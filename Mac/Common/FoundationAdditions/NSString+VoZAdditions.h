#pragma once
// Numbers to and from their decimal, hexadecimal and binary-coded-decimal texts, and
// the string tests the agent uses. Texts are UTF-8; case-insensitive tests fold ASCII.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VoZAdditions {

// Number to plain decimal text (minus sign for negative values, no grouping).
std::string stringWithInt(std::int32_t value);
std::string stringWithInt32(std::int32_t value);
std::string stringWithUnsignedInt(std::uint32_t value);
std::string stringWithUInt32(std::uint32_t value);
std::string stringWithLong(std::int64_t value);
std::string stringWithUnsignedLong(std::uint64_t value);
std::string stringWithLongLong(std::int64_t value);
std::string stringWithInt64(std::int64_t value);
std::string stringWithUnsignedLongLong(std::uint64_t value);
std::string stringWithUInt64(std::uint64_t value);

// The whole text (blanks around it allowed) read as a decimal number: optional sign,
// digits, optional fraction that is dropped; locale-independent. Values outside the
// type's range saturate (a negative number reads as 0 for the unsigned types).
// 0 when the text is no number.
std::uint32_t unsignedIntValue(std::string_view text);
std::int64_t longValue(std::string_view text);
std::uint64_t unsignedLongValue(std::string_view text);
std::int64_t longLongValue(std::string_view text);
std::uint64_t unsignedLongLongValue(std::string_view text);
std::uint32_t uint32Value(std::string_view text);
std::int64_t int64Value(std::string_view text);
std::uint64_t uint64Value(std::string_view text);

// The text's leading decimal integer (leading blanks and a sign allowed), saturated to
// the signed 32-bit range; 0 when there is none.
std::int32_t int32Value(std::string_view text);

// Reads hexadecimal digits: from the third character when the text contains "0x"
// anywhere, else from the first; blanks are skipped, an optional "0x" is read over.
// Saturates at 0xFFFFFFFF; 0 when there are no digits.
std::uint32_t integerValueFromHexString(std::string_view text);

// The decimal digits of a binary-coded-decimal number ("0" for 0; nibbles above 9 are
// left out).
std::string stringWithBCDInt(std::uint64_t bcd);

bool containsString(std::string_view text, std::string_view part);
bool containsStringCaseInsensitive(std::string_view text, std::string_view part);
bool isEqualToStringCaseInsensitive(std::string_view text, std::string_view other);
bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix);

}  // namespace VoZAdditions

namespace Emoji {

// The one-character UTF-8 string of the code point that integerValueFromHexString
// reads from the text; nullopt when that is no Unicode scalar value.
std::optional<std::string> emojiCodepointsToEmojiString(std::string_view hexText);

}  // namespace Emoji
