#pragma once
// Control and task ids as settings keys: "0x%02x" (lower-case hexadecimal, at least two
// digits), read back from the third character as hexadecimal.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

inline std::string settingsIdKey(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", id);
  return text;
}

// The id of a key; nullopt when the key has no hexadecimal digits after its first two
// characters or the number does not fit 32 bits.
std::optional<std::uint32_t> idFromSettingsKey(std::string_view key);
