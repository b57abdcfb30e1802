#pragma once
// printf-style text into a string, and bytes as lower-case hexadecimal digits.

#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>

namespace net {

std::string FormatText(const char* format, va_list args);
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
std::string HexText(std::span<const uint8_t> bytes);

}  // namespace net
