#pragma once
// printf-style formatting into a std::string.

#include <cstdarg>
#include <string>

namespace corv {

std::string vformat(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace corv
