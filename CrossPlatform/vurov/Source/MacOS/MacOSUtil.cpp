#include "CrossPlatform/vurov/Source/MacOS/MacOSUtil.h"

#include <cstdio>

namespace vurov {

std::string secure_input_app() { return {}; }

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {
std::string upperHex(const std::vector<Byte>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (Byte b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}
}  // namespace

std::string toTextOrHex(const std::vector<Byte>& bytes) {
  if (bytes.size() < 4) return upperHex(bytes);
  for (Byte b : bytes)
    if (b < 0x20 || b > 0x7F) return upperHex(bytes);
  return "\"" + std::string(bytes.begin(), bytes.end()) + "\"";
}

std::string to_hex(uint32_t value) { return to_hex(value, 0); }

std::string to_hex(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width < 0 ? 0 : (width > 8 ? 8 : width), value);
  std::string text = buf;
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

}  // namespace vurov
