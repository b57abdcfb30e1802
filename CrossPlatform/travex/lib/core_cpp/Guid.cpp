#include "CrossPlatform/travex/lib/core_cpp/Guid.h"

#include <string_view>

namespace corvane {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::vector<std::uint8_t> parse(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    if (c == '-' || c == '{' || c == '}') continue;
    if (high < 0) {
      high = digitValue(c);
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digitValue(c)));
      high = -1;
    }
  }
  return bytes;
}

}  // namespace

Guid::Guid(const std::uint8_t* sixteenBytes) : bytes_(sixteenBytes, sixteenBytes + 16) {}
Guid::Guid(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
Guid::Guid(const char* text) : bytes_(parse(text ? std::string_view(text) : std::string_view())) {}
Guid::Guid(const std::string& text) : bytes_(parse(text)) {}

bool Guid::Equals(const Guid& other) const { return bytes_ == other.bytes_; }

std::string Guid::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_.size() == 16 && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    text += kDigits[bytes_[i] >> 4];
    text += kDigits[bytes_[i] & 0xF];
  }
  return text;
}

}  // namespace corvane
