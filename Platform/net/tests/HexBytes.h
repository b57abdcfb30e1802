#pragma once
// Hexadecimal text to bytes and back, for the tests' expected values.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/net/FormatText.h"

namespace net::testing {

inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;  // spaces group the digits
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  return bytes;
}

// Lower-case hexadecimal text of bytes, as the kit writes it.
inline std::string ToHex(std::span<const uint8_t> bytes) { return HexText(bytes); }

}  // namespace net::testing
