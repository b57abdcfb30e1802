#pragma once
// How deep a JSON text nests its arrays and objects, found by a scan that reads no value:
// the check a text from another computer passes before any parser (or the log's
// pretty-printer, or a dump) walks it, so no text can exhaust the stack. Brackets inside
// strings do not count; a text that is no JSON is measured all the same (the parser then
// refuses it).

#include <cstddef>
#include <string_view>

namespace corvane::travex::json {

// As deep as the other parsers of outside input let a document nest.
inline constexpr std::size_t kMaxDepth = 512;

// The greatest nesting of `text`, counted up to `limit + 1` (the scan stops there).
std::size_t NestingDepth(std::string_view text, std::size_t limit = kMaxDepth);
inline bool NestsTooDeep(std::string_view text, std::size_t limit = kMaxDepth) {
  return NestingDepth(text, limit) > limit;
}

}  // namespace corvane::travex::json
