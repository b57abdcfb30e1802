#pragma once
// The input layer's log goes nowhere while a fuzzer runs (once per process).

#include "Platform/input/Log.h"

inline void quietInputLog() {
  static const bool quiet = [] {
    input::setLogSink([](input::LogLevel, std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
}
