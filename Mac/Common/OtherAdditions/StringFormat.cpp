/*
 * Formats into a 256-byte stack buffer first and allocates only when the text does not fit; format
 * just wraps vformat.
 */
#include "Mac/Common/OtherAdditions/StringFormat.h"

#include <cstdio>

namespace corv {

std::string vformat(const char* format, va_list args) {
  va_list copy;
  // The first pass uses up the copy, so args is still unread if a second pass is needed.
  va_copy(copy, args);
  char small[256];
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return {};
  if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
  // One extra byte holds the terminator that vsnprintf writes; the resize below cuts it off again.
  std::string out(static_cast<std::size_t>(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(needed));
  return out;
}

std::string format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}

}  // namespace corv
