#include "CrossPlatform/vurov/Source/TraceFormatting.h"

#include <algorithm>
#include <string>

namespace vurov {

std::string hex_bytes_lowercase(const unsigned char* bytes, unsigned long count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  if (count == 0) return text;
  text.reserve(count * 3 - 1);
  for (unsigned long i = 0; i < count; ++i) {
    if (i != 0) text.push_back(' ');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

std::string report_trace_text(const unsigned char* bytes, unsigned long count, bool isVextorMessage) {
  if (isVextorMessage || count == 0) return hex_bytes_lowercase(bytes, count);
  return hex_bytes_lowercase(bytes, 1) + " (" + std::to_string(count) + " bytes)";
}

std::string redact(const std::string& text, unsigned long first, unsigned long end) {
  std::string copy = text;
  if (first >= end || first >= copy.size()) return copy;
  unsigned long last = std::min<unsigned long>(end, copy.size());
  for (unsigned long i = first; i < last; ++i) {
    if (copy[i] != ' ' && copy[i] != '\0') copy[i] = '-';
  }
  return copy;
}

}  // namespace vurov
