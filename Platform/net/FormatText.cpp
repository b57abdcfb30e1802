/*
 * Formats printf-style text in two passes, one to measure and one to write, and turns bytes into
 * hexadecimal.
 */
#include "Platform/net/FormatText.h"

#include <cstdio>

namespace net {

std::string FormatText(const char* format, va_list args) {
  // Measuring uses up a va_list, so it runs on a copy and `args` stays fresh for the second pass.
  va_list copy;
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  return text;
}

std::string HexText(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    // High digit first: 0x0A gives "0a".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace net
