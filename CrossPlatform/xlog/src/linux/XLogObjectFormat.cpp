// Object formats: the C formatter's conversions plus "%@", which takes a
// `const plist::Value*` and prints its description ("(null)" for a null pointer). Each
// conversion's text is made safe for a log line as in every format of the library.

#include <algorithm>
#include <cstring>
#include <string>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "Platform/ipc/LogFormat.h"
#include "Platform/plist/Value.h"

namespace XLOG_NAMESPACE {

unsigned XLogPlatformSpecific::vsnprintf_logerr(char* buffer, size_t size, const char* format, va_list args) {
  const std::string text = ipc::formatForLog(format, args, [](const void* object) {
    return static_cast<const plist::Value*>(object)->describe();
  });
  if (size > 0) {
    const size_t kept = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = '\0';
  }
  return static_cast<unsigned>(text.size());
}

}  // namespace XLOG_NAMESPACE
