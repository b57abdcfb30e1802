#pragma once
// printf-style text into a string.

#include <cstdarg>
#include <string>

namespace net {

std::string FormatText(const char* format, va_list args);

}  // namespace net
