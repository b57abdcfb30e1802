#include "Mac/Common/FoundationAdditions/NSString+URLEncoding.h"

#include <QByteArray>
#include <QString>

namespace URLEncoding {

namespace {
// The characters that are encoded; so is every byte of a character outside ASCII.
constexpr std::string_view kReserved = "!*'();:@&=+$,/?%#[]\" \n\r\t";
}  // namespace

std::optional<std::string> URLEncoded(std::string_view text) {
  const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  if (QString::fromUtf8(bytes).toUtf8() != bytes) return std::nullopt;
  static const std::string allowed = [] {
    std::string all;
    for (int c = 0; c < 0x80; ++c)
      if (kReserved.find(char(c)) == std::string_view::npos) all.push_back(char(c));
    return all;
  }();
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (allowed.find(char(c)) != std::string::npos) {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace URLEncoding
