#pragma once
// One message of the log engine: where it comes from, its format and its arguments as
// texts. The message places argument i at the first "{i}" of the format, then each
// argument not placed so at the next "{}", and appends what is still left, each after
// ", ". Only one placeholder per argument is filled; others stay as they are.

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/LogLevel.h"

namespace corvane {

class LogItem {
 public:
  LogItem(LogLevel level, const char* file, int line, const char* function, const char* format);

  // The argument's text as an output stream writes it (a null C string as "(null)").
  template <typename T>
  void AppendArg(const T& argument) {
    if constexpr (std::is_convertible_v<const T&, const char*>) {
      const char* text = argument;
      args_.emplace_back(text ? text : "(null)");
    } else {
      std::ostringstream text;
      text << argument;
      args_.push_back(text.str());
    }
    message_.clear();
  }

  const std::string& message() const;
  // "[LEVEL] message, at function, in file, line N\n", as both loggers write it.
  std::string line() const;

  LogLevel level() const { return level_; }
  const std::string& file() const { return file_; }
  int sourceLine() const { return line_; }
  const std::string& function() const { return function_; }
  const std::string& format() const { return format_; }
  const std::vector<std::string>& args() const { return args_; }

 private:
  LogLevel level_;
  std::string file_;
  int line_;
  std::string function_;
  std::string format_;
  std::vector<std::string> args_;
  mutable std::string message_;
};

}  // namespace corvane
