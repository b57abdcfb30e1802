#pragma once
// printf-style formatting into a std::string.

#include <string>

namespace gesture {

std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace gesture
