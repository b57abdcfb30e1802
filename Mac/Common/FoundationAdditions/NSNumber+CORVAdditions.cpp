#include "Mac/Common/FoundationAdditions/NSNumber+CORVAdditions.h"

#include <cstdio>

namespace CORVAdditions {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint64_t> numberWithHex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      hexDigit(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  bool any = false;
  for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
    any = true;
    if (value > (UINT64_MAX >> 4))
      value = UINT64_MAX;  // saturate like the platform's hexadecimal scanner
    else
      value = value * 16 + static_cast<unsigned>(hexDigit(text[i]));
  }
  if (!any) return std::nullopt;
  return value;
}

std::string hexValueWithOptions(std::uint64_t number, unsigned options) {
  const auto low = static_cast<std::uint32_t>(number);
  int width = (options & kHexPad4) ? 4 : (options & kHexPad8) ? 8 : 0;
  const char* prefix = (options & kHexPrefix) ? ((options & kHexUpperPrefix) ? "0X" : "0x") : "";
  char text[16];
  std::snprintf(text, sizeof text, (options & kHexUpperCase) ? "%s%0*X" : "%s%0*x", prefix, width, low);
  return text;
}

std::string hexValue(std::uint64_t number) { return hexValueWithOptions(number, 0); }
std::string hexValueX(std::uint64_t number) { return hexValueWithOptions(number, 1); }
std::string hex16Value(std::uint64_t number) { return hexValueWithOptions(number, 8); }
std::string hex32Value(std::uint64_t number) { return hexValueWithOptions(number, 16); }
std::string hex16ValueX(std::uint64_t number) { return hexValueWithOptions(number, 9); }
std::string hex32ValueX(std::uint64_t number) { return hexValueWithOptions(number, 17); }

}  // namespace CORVAdditions
