#include "Mac/Common/FoundationAdditions/NSString+VoZAdditions.h"

#include <algorithm>
#include <limits>

#include "Mac/Common/FoundationAdditions/Utf8.h"

namespace VoZAdditions {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number read as a whole: sign and saturated magnitude of its integer part.
struct Decimal {
  bool valid = false;
  bool negative = false;
  std::uint64_t magnitude = 0;  // saturated at UINT64_MAX
};

Decimal readWholeDecimal(std::string_view text) {
  Decimal result;
  std::size_t i = 0, n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (n > i && isBlank(text[n - 1])) --n;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    result.negative = text[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (result.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      result.magnitude = std::numeric_limits<std::uint64_t>::max();
    else
      result.magnitude = result.magnitude * 10 + digit;
  }
  if (i < n && text[i] == '.') {
    ++i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) anyDigit = true;
  }
  result.valid = anyDigit && i == n;
  if (!result.valid) result = Decimal{};
  return result;
}

template <typename T>
T toSigned(const Decimal& d) {
  using Limits = std::numeric_limits<T>;
  if (!d.negative) {
    return d.magnitude > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<T>(d.magnitude);
  }
  std::uint64_t limit = static_cast<std::uint64_t>(Limits::max()) + 1;
  if (d.magnitude >= limit) return Limits::min();
  return static_cast<T>(-static_cast<std::int64_t>(d.magnitude));
}

template <typename T>
T toUnsigned(const Decimal& d) {
  if (d.negative) return 0;
  return d.magnitude > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max() : static_cast<T>(d.magnitude);
}

}  // namespace

std::string stringWithInt(std::int32_t value) { return std::to_string(value); }
std::string stringWithInt32(std::int32_t value) { return std::to_string(value); }
std::string stringWithUnsignedInt(std::uint32_t value) { return std::to_string(value); }
std::string stringWithUInt32(std::uint32_t value) { return std::to_string(value); }
std::string stringWithLong(std::int64_t value) { return std::to_string(value); }
std::string stringWithUnsignedLong(std::uint64_t value) { return std::to_string(value); }
std::string stringWithLongLong(std::int64_t value) { return std::to_string(value); }
std::string stringWithInt64(std::int64_t value) { return std::to_string(value); }
std::string stringWithUnsignedLongLong(std::uint64_t value) { return std::to_string(value); }
std::string stringWithUInt64(std::uint64_t value) { return std::to_string(value); }

std::uint32_t unsignedIntValue(std::string_view text) { return toUnsigned<std::uint32_t>(readWholeDecimal(text)); }
std::int64_t longValue(std::string_view text) { return toSigned<std::int64_t>(readWholeDecimal(text)); }
std::uint64_t unsignedLongValue(std::string_view text) { return toUnsigned<std::uint64_t>(readWholeDecimal(text)); }
std::int64_t longLongValue(std::string_view text) { return toSigned<std::int64_t>(readWholeDecimal(text)); }
std::uint64_t unsignedLongLongValue(std::string_view text) { return toUnsigned<std::uint64_t>(readWholeDecimal(text)); }
std::uint32_t uint32Value(std::string_view text) { return unsignedIntValue(text); }
std::int64_t int64Value(std::string_view text) { return longLongValue(text); }
std::uint64_t uint64Value(std::string_view text) { return unsignedLongLongValue(text); }

std::int32_t int32Value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  const std::int64_t cap = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), cap);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, cap - 1));
}

std::uint32_t integerValueFromHexString(std::string_view text) {
  std::size_t i = text.find("0x") != std::string_view::npos ? 2 : 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  std::uint64_t value = 0;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
    value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(hexDigit(text[i])), 0xFFFFFFFFull);
  }
  return static_cast<std::uint32_t>(value);
}

std::string stringWithBCDInt(std::uint64_t bcd) {
  if (bcd == 0) return std::string(1, '0');
  std::string out;
  bool started = false;
  for (int byteIndex = 7; byteIndex >= 0; --byteIndex) {
    unsigned byte = static_cast<unsigned>((bcd >> (byteIndex * 8)) & 0xFF);
    if (!started && byte == 0) continue;
    unsigned high = byte >> 4, low = byte & 0xF;
    if ((started || high != 0) && high <= 9) out.push_back(static_cast<char>('0' + high));
    if (low <= 9) out.push_back(static_cast<char>('0' + low));
    started = true;
  }
  return out;
}

bool containsString(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsStringCaseInsensitive(std::string_view text, std::string_view part) {
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                        [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  return it != text.end() || part.empty();
}

bool isEqualToStringCaseInsensitive(std::string_view text, std::string_view other) {
  return text.size() == other.size() &&
         std::equal(text.begin(), text.end(), other.begin(), [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

bool hasPrefixCaseInsensitive(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && isEqualToStringCaseInsensitive(text.substr(0, prefix.size()), prefix);
}

}  // namespace VoZAdditions

namespace Emoji {

std::optional<std::string> emojiCodepointsToEmojiString(std::string_view hexText) {
  std::uint32_t cp = VoZAdditions::integerValueFromHexString(hexText);
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  std::string out;
  corv::utf8::appendCodePoint(out, cp);
  return out;
}

}  // namespace Emoji
