#include "Mac/Common/FoundationAdditions/NSString+QBAnalytics.h"

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/FoundationAdditions/Utf8.h"

namespace QBAnalytics {

std::optional<std::string> checksumUsingEncoding(std::string_view text, TextEncoding encoding) {
  corv::Bytes bytes;
  switch (encoding) {
    case TextEncoding::kUTF8:
      if (!corv::utf8::isValid(text)) return std::nullopt;
      bytes.assign(text.begin(), text.end());
      break;
    case TextEncoding::kASCII:
      for (char c : text) {
        if (static_cast<unsigned char>(c) > 0x7F) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(c));
      }
      break;
    case TextEncoding::kUTF16LE:
    case TextEncoding::kUTF16BE: {
      auto units = corv::utf8::toUtf16(text);
      if (!units) return std::nullopt;
      for (char16_t unit : *units) {
        auto high = static_cast<std::uint8_t>(unit >> 8), low = static_cast<std::uint8_t>(unit & 0xFF);
        if (encoding == TextEncoding::kUTF16LE) {
          bytes.push_back(low);
          bytes.push_back(high);
        } else {
          bytes.push_back(high);
          bytes.push_back(low);
        }
      }
      break;
    }
  }
  return checksum::checksum(bytes);
}

std::optional<std::string> checksum(std::string_view text) { return checksumUsingEncoding(text, TextEncoding::kUTF8); }

}  // namespace QBAnalytics
