/*
 * Turns text of unknown content into text that fits on one log line, by two routes. The quoted and
 * unquoted forms go byte by byte, let through printable ASCII alone and cut at a limit. The
 * in-place form decodes UTF-8 with ICU, keeps the characters that print and has no limit.
 */
#include "Platform/ipc/LogText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace ipc {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// Goes through unsigned char because a plain char may be negative, which would spoil the shift and
// the index. Byte 0x1b gives the digits 1 and b.
void appendEscapedBytes(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

bool prints(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return false;
    default: return true;
  }
}

// The limit counts bytes of the input, not of the result, which can be four times as long. With
// limit 3, a, b, line end, c becomes "ab\x0a"... when quoted.
std::string escaped(std::string_view text, std::size_t limit, bool quoted) {
  const std::string_view shown = text.substr(0, limit);
  std::string out = quoted ? "\"" : "";
  for (char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || (quoted && (c == '"' || c == '\\'))) {
      appendEscapedBytes(out, std::string_view(&c, 1));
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

// `from` must not exceed the text's size, or taking the rest throws std::out_of_range.
void escapeUnprintable(std::string& text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x20 && static_cast<unsigned char>(text[at]) < 0x7f)
    ++at;
  if (at == text.size()) return;  // printable ASCII, as nearly every line is
  std::string out = text.substr(0, at);
  const std::string_view rest = std::string_view(text).substr(at);
  // ICU walks int32_t offsets: bytes beyond them (no logged text has as many) are all escaped.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(rest.size(), std::numeric_limits<std::int32_t>::max()));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    // Moves i past one sequence and sets c negative when it is malformed. Bytes c3 a9 (U+00E9) are
    // kept, c2 85 (a C1 control) become \xc2\x85, and a lone ff becomes \xff.
    U8_NEXT(bytes, i, length, c);
    const std::string_view piece = rest.substr(std::size_t(start), std::size_t(i - start));
    if (c >= 0 && prints(c))
      out.append(piece);
    else
      appendEscapedBytes(out, piece);
  }
  appendEscapedBytes(out, rest.substr(std::size_t(length)));
  text = std::move(out);
}

}  // namespace ipc
