#pragma once
// Text helpers for bytes in trace lines.

#include <string>

namespace vurov {

// "10 ff 0a": two lower-case digits per byte, separated by one blank.
std::string hex_bytes_lowercase(const unsigned char* bytes, unsigned long count);

// A report as trace text. Only a Vextor message (`isVextorMessage`) is written with its
// bytes; any other report (a keyboard's typed keys, a pointer's motion) is written as its
// first byte, the report id, and its length: "20 (8 bytes)". An empty report is "".
std::string report_trace_text(const unsigned char* bytes, unsigned long count, bool isVextorMessage);

// A copy of `text` in which the characters from `first` up to `end` (exclusive) are
// replaced by '-', except blanks and NUL characters.
std::string redact(const std::string& text, unsigned long first, unsigned long end);

}  // namespace vurov
