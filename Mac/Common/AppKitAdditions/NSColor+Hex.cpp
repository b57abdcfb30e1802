/*
 * Reads colours from colon-separated hexadecimal text and writes them as "#RRGGBB". Reading splits
 * the text first, checks the number of parts and then converts each one, so a single bad part
 * rejects the whole text. Writing leaves alpha out.
 */
#include "Mac/Common/AppKitAdditions/NSColor+Hex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Hex {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole hexadecimal number with an optional "0x"; nullopt when anything else is in it.
std::optional<std::uint64_t> readWholeHex(std::string_view part) {
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) part.remove_prefix(2);
  // Checked after the prefix is removed, so a bare "0x" is refused just like an empty part.
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    // In a very long number the top digits are shifted out, but the low 8 bits that the caller
    // keeps stay right.
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return value;
}

int channel(double component) {
  double scaled = std::round(component * 255.0);
  // Clamped before the cast, since converting a double outside the range of int is undefined. 0.5
  // gives 127.5, rounded to 128.
  return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

std::optional<corv::Color> colorFromStyleSpecificationString(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  // The preset 1 remains as alpha when only three parts are given.
  double channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto value = readWholeHex(parts[i]);
    if (!value) return std::nullopt;
    channels[i] = static_cast<double>(*value & 0xFF) / 255.0;
  }
  return corv::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string hex(const corv::Color& color) {
  // Exactly "#", six digits and the terminator; channel() keeps each number within two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(color.red), channel(color.green), channel(color.blue));
  return text;
}

}  // namespace Hex
