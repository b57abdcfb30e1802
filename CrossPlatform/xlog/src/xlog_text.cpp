// Text helpers of the log library: formatting with error and length marks, the name shown
// for a function signature, time fields, splitting and process names.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "Platform/ipc/LogFormat.h"

namespace XLOG_NAMESPACE {

namespace {

constexpr char kErrorMark[] = " (vsnprintf error) ";
constexpr char kTruncatedMark[] = " (truncated) ";
constexpr size_t kErrorMarkLength = sizeof(kErrorMark) - 1;          // 19
constexpr size_t kTruncatedMarkLength = sizeof(kTruncatedMark) - 1;  // 13

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool endsWithNewline(const char* format) {
  size_t length = format ? std::strlen(format) : 0;
  return length > 0 && format[length - 1] == '\n';
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the UTF-8 character a lead byte begins; 0 for a byte that begins none.
size_t characterLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte < 0x80) return 1;
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 0;
}

// The length of the first `length` bytes of `text` without a UTF-8 character that the cut
// at `length` split: a cut line stays UTF-8. Bytes that are no UTF-8 are left as they are.
size_t withoutSplitCharacter(const char* text, size_t length) {
  size_t lead = length;
  while (lead > 0 && length - lead < 3 && isContinuationByte(text[lead - 1])) {
    --lead;
  }
  if (lead == 0) return length;
  const size_t needed = characterLength(text[lead - 1]);
  return needed > 1 && length - (lead - 1) < needed ? lead - 1 : length;
}

// Applies the marks to the formatter's result `written` in a buffer of `size` bytes. A
// cut text ends on a character boundary, so the line stays UTF-8.
int markFormatResult(char* buffer, size_t size, const char* format, long written) {
  if (size == 0) {
    return static_cast<int>(written < 0 ? 0 : written);
  }
  if (written >= 0 && static_cast<unsigned long>(written) < size) {
    return static_cast<int>(written);
  }
  if (size <= kErrorMarkLength + 1) {  // too small for a mark: keep what fits
    buffer[size - 1] = '\0';
    const size_t length = std::strlen(buffer);
    buffer[withoutSplitCharacter(buffer, length)] = '\0';
    return static_cast<int>(std::strlen(buffer));
  }
  size_t markEnd;
  if (written < 0) {
    buffer[size - 1] = '\0';
    const size_t length = std::strlen(buffer);
    const size_t keep = withoutSplitCharacter(buffer, std::min(length, size - 20));
    std::memcpy(buffer + keep, kErrorMark, kErrorMarkLength);
    markEnd = keep + kErrorMarkLength;
  } else {
    const size_t keep = withoutSplitCharacter(buffer, size - 14);
    std::memcpy(buffer + keep, kTruncatedMark, kTruncatedMarkLength);
    markEnd = keep + kTruncatedMarkLength;
  }
  buffer[markEnd] = '\0';
  if (endsWithNewline(format)) {
    buffer[markEnd - 1] = '\n';
  }
  return static_cast<int>(markEnd);
}

}  // namespace

int vsnprintf_logerr(bool objectFormat, char* buffer, size_t size, const char* format, va_list args) {
  long written;
  if (objectFormat) {
    written = XLogPlatformSpecific::vsnprintf_logerr(buffer, size, format, args);
  } else {
    bool failed = false;
    const std::string text = ipc::formatForLog(format, args, {}, &failed);
    if (size > 0) {
      const size_t kept = std::min(text.size(), size - 1);
      std::memcpy(buffer, text.data(), kept);
      buffer[kept] = '\0';
    }
    written = failed ? -1 : static_cast<long>(text.size());
  }
  return markFormatResult(buffer, size, format, written);
}

int snprintf_logerr(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const long written = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return markFormatResult(buffer, size, format, written);
}

namespace {

// The length of `signature` without what the compiler prints after the parameter list:
// a template argument list " [with T = int]" and the qualifiers of a member function.
size_t lengthBeforeQualifiers(const char* signature, size_t length) {
  static constexpr std::string_view kQualifiers[] = {" const", " volatile", " &&", " &", " noexcept"};
  std::string_view text(signature, length);
  if (text.ends_with(']')) {
    if (size_t with = text.rfind(" [with "); with != std::string_view::npos) {
      text = text.substr(0, with);
    }
  }
  std::string_view bare = text;
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view qualifier : kQualifiers) {
      if (bare.ends_with(qualifier)) {
        bare.remove_suffix(qualifier.size());
        stripped = true;
      }
    }
  }
  return bare.ends_with(')') ? bare.size() : text.size();
}

}  // namespace

size_t xlog_extract_class_func(const char* signature, size_t* functionOffset, size_t* nameLength) {
  const size_t length = lengthBeforeQualifiers(signature, std::strlen(signature));
  size_t end = length;
  if (length > 0 && signature[length - 1] == ')') {
    // The "(" that opens the last parenthesised group.
    end = 0;
    int depth = 0;
    for (size_t i = length; i > 0; --i) {
      char c = signature[i - 1];
      if (c == ')') {
        ++depth;
      } else if (c == '(' && --depth == 0) {
        end = i - 1;
        break;
      }
    }
  }
  size_t start = end;
  while (start > 0 && signature[start - 1] != ' ' && signature[start - 1] != '*') {
    --start;
  }
  static constexpr char kModulePrefix[] = XLOG_MODULE_NAME "::";
  constexpr size_t kModulePrefixLength = sizeof(kModulePrefix) - 1;
  if (end - start >= kModulePrefixLength && std::strncmp(signature + start, kModulePrefix, kModulePrefixLength) == 0) {
    start += kModulePrefixLength;
  }
  *nameLength = end - start;
  const char* colon = std::strchr(signature + start, ':');
  *functionOffset = (colon != nullptr && colon[1] == ':') ? static_cast<size_t>(colon + 2 - signature) : 0;
  return start;
}

size_t xlog_matching_name_length(const char* text, const char* name, size_t length) {
  if (length == 0 || strnlen(text, length) < length || std::strncmp(text, name, length) != 0) {
    return 0;
  }
  // Only a whole word is the name: "opened" does not begin with the function "open".
  const char next = text[length];
  if (isAsciiAlnum(next) || next == '_') {
    return 0;
  }
  return length + (text[length] == ' ' ? 1 : 0);
}

char* xlog_seconds_since_start(int64_t microseconds, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%llu.%06u", static_cast<unsigned long long>(microseconds / 1000000),
                static_cast<unsigned>(microseconds % 1000000));
  return buffer;
}

char* xlog_time_string(int64_t microseconds, char* buffer, size_t size) {
  time_t seconds = static_cast<time_t>(microseconds / 1000000);
  struct tm local {};
  localtime_r(&seconds, &local);
  size_t length = std::strftime(buffer, size, "%Y/%m/%d %H:%M:%S", &local);
  if (length < size) {
    std::snprintf(buffer + length, size - length, ".%03u", static_cast<unsigned>((microseconds / 1000) % 1000));
  }
  return buffer;
}

size_t split(const std::string& text, std::vector<std::string>& parts, char separator) {
  parts.clear();
  if (text.empty()) {
    return 0;
  }
  size_t begin = 0;
  for (size_t found; (found = text.find(separator, begin)) != std::string::npos; begin = found + 1) {
    parts.push_back(text.substr(begin, found - begin));
  }
  parts.push_back(text.substr(begin));
  return parts.size();
}

void sanitizeProcessName(const char* name, char* out, size_t size) {
  if (size == 0) {
    return;
  }
  size_t placed = 0;
  bool ended = false;  // a dot ends the short name until the next path component
  for (const char* p = name; *p != '\0'; ++p) {
    char c = *p;
    if (c == '/' || c == '\\') {
      placed = 0;
      ended = false;
    } else if (c == '.') {
      ended = true;
    } else if (!ended && isAsciiAlnum(c) && placed < size - 1) {
      out[placed++] = c;
    }
  }
  out[placed] = '\0';
}

size_t inlineTagPrefixLength(const char* text) {
  if (text == nullptr || text[0] != '-') {
    return 0;
  }
  size_t i = 1;
  while (text[i] != '\0' && text[i] != ' ' && text[i] != '-') {
    ++i;
  }
  if (i == 1 || text[i] != '-' || text[i + 1] != ' ') {
    return 0;
  }
  return i + 2;  // "-", the name (i - 1 characters), "-" and a space
}

}  // namespace XLOG_NAMESPACE
