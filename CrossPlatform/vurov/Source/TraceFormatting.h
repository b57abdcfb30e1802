#pragma once
// Text helpers for bytes in trace lines.

#include <string>

namespace vurov {

// "10 ff 0a": two lower-case digits per byte, separated by one blank.
std::string hex_bytes_lowercase(const unsigned char* bytes, unsigned long count);

// A copy of `text` in which the characters from `first` up to `end` (exclusive) are
// replaced by '-', except blanks and NUL characters.
std::string redact(const std::string& text, unsigned long first, unsigned long end);

}  // namespace vurov
