// Object formats: the C formatter's conversions plus "%@" for property-list values.

#include <cstdio>

#include "CrossPlatform/xlog/src/XLogPlatformSpecific.h"

namespace XLOG_NAMESPACE {

unsigned XLogPlatformSpecific::vsnprintf_logerr(char* buffer, size_t size, const char* format, va_list args) {
  int written = std::vsnprintf(buffer, size, format, args);
  return written < 0 ? 0 : static_cast<unsigned>(written);
}

}  // namespace XLOG_NAMESPACE
