/*
 * Counts open brackets in one pass with a depth counter and two string flags, so the scan's own
 * stack use stays the same however deep the text nests.
 */
#include "CrossPlatform/travex/src/JsonDepth.h"

namespace corvane::travex::json {

std::size_t NestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        // With a limit of 2, [[[[ returns 3 at the third bracket.
        if (deepest > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace corvane::travex::json
