#pragma once
// MD5 checksums of texts, used as anonymous identifiers in analytics.

#include <optional>
#include <string>
#include <string_view>

namespace QBAnalytics {

enum class TextEncoding {
  kUTF8 = 0,     // 0 means UTF-8, as callers pass it
  kASCII = 1,    // fails for any byte above 0x7F
  kUTF16LE = 2,  // no byte-order mark
  kUTF16BE = 3,
};

// The MD5 checksum of the text's bytes in that encoding (the text is UTF-8); nullopt
// when the text cannot be encoded.
std::optional<std::string> checksumUsingEncoding(std::string_view text, TextEncoding encoding);
std::optional<std::string> checksum(std::string_view text);

}  // namespace QBAnalytics
