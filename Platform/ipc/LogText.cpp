#include "Platform/ipc/LogText.h"

namespace ipc {

namespace {

std::string escaped(std::string_view text, std::size_t limit, bool quoted) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::string_view shown = text.substr(0, limit);
  std::string out = quoted ? "\"" : "";
  for (char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || (quoted && (c == '"' || c == '\\'))) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  if (quoted) out += '"';
  if (shown.size() < text.size()) out += "...";
  return out;
}

}  // namespace

std::string quotedForLog(std::string_view text, std::size_t limit) { return escaped(text, limit, true); }

std::string printableForLog(std::string_view text, std::size_t limit) { return escaped(text, limit, false); }

}  // namespace ipc
