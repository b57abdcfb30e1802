/*
 * Converts between the 16 bytes of a GUID and its hyphenated text, and draws new GUIDs at random.
 * Reading and writing use the same grouping, so text written here reads back as the same bytes.
 * The empty GUID is written out in full, as 32 digits f.
 */
#include "CrossPlatform/plugin_manager/src/GUID.h"

#include <openssl/rand.h>

#include <algorithm>

namespace {

constexpr std::size_t kTextLength = 36;
constexpr std::array<std::size_t, 4> kHyphens = {8, 13, 18, 23};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHyphenPosition(std::size_t i) { return std::find(kHyphens.begin(), kHyphens.end(), i) != kHyphens.end(); }

}  // namespace

GUID::GUID() { bytes_.fill(0xFF); }

GUID GUID::FromString(const std::string& text) {
  if (text.empty()) return GUID();
  const auto invalid = [&text] { return Exception("Invalid GUID text: \"" + text + "\""); };
  if (text.size() != kTextLength) throw invalid();
  Bytes bytes{};
  std::size_t out = 0;
  // A hyphen advances one character and a digit pair two, so pairs stay aligned: offsets 0 to 7
  // give bytes 0 to 3, offset 8 must be a hyphen, and "1f" becomes 1 << 4 | 15 = 31.
  for (std::size_t i = 0; i < kTextLength;) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') throw invalid();
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0 || isHyphenPosition(i + 1)) throw invalid();
    bytes[out++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  return GUID(bytes);
}

GUID GUID::FromRandom() {
  Bytes bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw Exception("No random bytes for a GUID");
  return GUID(bytes);
}

std::string GUID::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kTextLength);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Hyphens follow bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[bytes_[i] >> 4]);
    text.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  return text;
}

bool GUID::IsEmpty() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0xFF; });
}
