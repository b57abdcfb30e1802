/*
 * Converts bytes to hexadecimal text and back; toBin reads what toHex writes but also accepts
 * lower case.
 */
#include "CrossPlatform/vurov/Source/HexText.h"

namespace vurov {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string toHex(const std::vector<Byte>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (Byte b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

std::vector<Byte> toBin(std::string_view text) {
  std::vector<Byte> bytes;
  bytes.reserve(text.size() / 2);
  // Testing i + 1 rather than size - 1 avoids unsigned wraparound on an empty text.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = digit_value(text[i]);
    const int low = digit_value(text[i + 1]);
    // Skips both characters, so "4G41" yields the single byte 0x41.
    if (high < 0 || low < 0) continue;
    bytes.push_back(static_cast<Byte>(high << 4 | low));
  }
  return bytes;
}

}  // namespace vurov
