#pragma once
// The source the lines this thread writes now are caused by (a device, whose reports come
// at whatever rate it sends them) and the limiter they pass. While a LineCauseScope
// lives, every line a log writes at a level written by default passes the cause's limiter
// per source, tag and format: one an interval, the count of those held back at the end of
// the next one; the source's lines of every tag and format come out in the order of their
// events, a line held back before those that came after it. A log that hands its line on
// to another log admits it itself and hands it on with no cause in force (UncausedScope),
// so each line is counted once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/log/LogRateLimiter.h"

namespace platform_log {

struct LineCause {
  LogRateLimiter* limiter;
  std::string source;
};

class LineCauseScope {
 public:
  // The lines are `cause`'s (which outlives the scope); the scope made last is in force
  // until it ends. Null: the lines are nobody's while it lives.
  explicit LineCauseScope(const LineCause* cause);
  ~LineCauseScope();
  LineCauseScope(const LineCauseScope&) = delete;
  LineCauseScope& operator=(const LineCauseScope&) = delete;

 private:
  const LineCause* previous_;
};

// No cause in force while it lives.
class UncausedScope : public LineCauseScope {
 public:
  UncausedScope() : LineCauseScope(nullptr) {}
};

// For code that switches stacks on this thread (fibers), whose scopes stay in force on the
// stack they were made on: puts `cause` in force and returns the one that was.
const LineCause* swapCause(const LineCause* cause);

// A line of `tag` and `format`, `limited` when its level is one written by default: nullopt
// when the cause in force holds it back, else what ends it (empty, or the count held back).
// Where the cause's limiter writes the last line held back when its interval ends, a held
// line is made with `text` (the line, formatted; asked at most once) and later handed,
// with the count's note at its end, to `writeLater`, with no cause in force.
std::optional<std::string> admitCaused(std::string_view tag, const char* format, bool limited,
                                       const std::function<std::string()>& text = {},
                                       std::function<void(const std::string& line)> writeLater = {});
// The same, for a log that formats its line with `text` only when it is written: the line
// ended with what the limit adds, or nullopt when held back.
std::optional<std::string> admitCausedLine(std::string_view tag, const char* format, bool limited,
                                           const std::function<std::string()>& text,
                                           std::function<void(const std::string& line)> writeLater);

}  // namespace platform_log
