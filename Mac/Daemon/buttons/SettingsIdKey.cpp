/*
 * Skips the key's first two characters unchecked and reads hexadecimal digits up to the first
 * other character.
 */
#include "Mac/Daemon/buttons/SettingsIdKey.h"

#include <cctype>

std::optional<std::uint32_t> idFromSettingsKey(std::string_view key) {
  if (key.size() < 3) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (char c : key.substr(2)) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * 16 + digit;
    // Checked after each digit, so the 64-bit value stays below 2^36 and can't wrap.
    if (value > 0xFFFFFFFFu) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}
