#pragma once
// printf-style log lines of the gesture code, through the agent's levelled log.

#include <cstdio>
#include <string_view>

#include "Platform/input/Log.h"

namespace gesturelog {

using input::LogLevel;

template <typename... Args>
void line(LogLevel level, std::string_view tag, const char* format, Args... args) {
  char text[512];
  if constexpr (sizeof...(Args) == 0) {
    std::snprintf(text, sizeof text, "%s", format);
  } else {
    std::snprintf(text, sizeof text, format, args...);
  }
  input::log(level, tag, text);
}

}  // namespace gesturelog
