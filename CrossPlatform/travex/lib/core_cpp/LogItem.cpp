/*
 * Maps levels to and from their names and builds a message's text from its format and arguments.
 * The text is built when first asked for and kept in message_, which AppendArg clears so that a
 * later argument is not lost.
 */
#include "CrossPlatform/travex/lib/core_cpp/LogItem.h"

#include <set>

namespace corvane {

std::string_view LogLevelPrintedName(LogLevel level) {
  for (const auto& name : kLogLevelNames)
    if (name.level == level) return name.printed;
  return {};
}

std::optional<LogLevel> LogLevelFromKeyword(std::string_view keyword) {
  for (const auto& name : kLogLevelNames)
    if (name.keyword == keyword) return name.level;
  return std::nullopt;
}

// Null strings are stored as empty ones, since std::string cannot be built from null.
LogItem::LogItem(LogLevel level, const char* file, int line, const char* function, const char* format)
    : level_(level),
      file_(file ? file : ""),
      line_(line),
      function_(function ? function : ""),
      format_(format ? format : "") {}

namespace {
// Replaces the first `placeholder` at or after the start; false when there is none.
bool replaceFirst(std::string& text, const std::string& placeholder, const std::string& by) {
  const auto at = text.find(placeholder);
  if (at == std::string::npos) return false;
  text.replace(at, placeholder.size(), by);
  return true;
}
}  // namespace

// Numbered placeholders are filled before plain ones. With "{1}: {}" and the arguments a, b, c,
// the first pass gives "b: {}", the second "b: a" and the third "b: a, c".
const std::string& LogItem::message() const {
  if (!message_.empty()) return message_;
  std::string text = format_;
  std::set<size_t> placed;
  for (size_t i = 0; i < args_.size(); ++i)
    if (replaceFirst(text, "{" + std::to_string(i) + "}", args_[i])) placed.insert(i);
  for (size_t i = 0; i < args_.size(); ++i)
    if (!placed.count(i) && replaceFirst(text, "{}", args_[i])) placed.insert(i);
  for (size_t i = 0; i < args_.size(); ++i)
    if (!placed.count(i)) text += ", " + args_[i];
  message_ = std::move(text);
  return message_;
}

std::string LogItem::line() const {
  return "[" + std::string(LogLevelPrintedName(level_)) + "] " + message() + ", at " + function_ + ", in " + file_ +
         ", line " + std::to_string(line_) + "\n";
}

}  // namespace corvane
