/*
 * Keeps, per thread, a pointer to the cause in force and asks that cause's limiter about each
 * limited line. A scope saves the pointer it replaces and puts it back at its end, so scopes must
 * end in the reverse order of their making. A caller writes nothing on nullopt, and otherwise ends
 * its line with the text returned.
 */
#include "Platform/log/LineCause.h"

#include <utility>

namespace platform_log {
namespace {
thread_local const LineCause* tl_cause = nullptr;
}  // namespace

LineCauseScope::LineCauseScope(const LineCause* cause) : previous_(std::exchange(tl_cause, cause)) {}

LineCauseScope::~LineCauseScope() { tl_cause = previous_; }

const LineCause* swapCause(const LineCause* cause) { return std::exchange(tl_cause, cause); }

std::optional<std::string> admitCaused(std::string_view tag, const char* format, bool limited,
                                       const std::function<std::string()>& text,
                                       std::function<void(const std::string& line)> writeLater) {
  const LineCause* cause = tl_cause;
  // An empty string, unlike nullopt, means write the line with nothing added.
  if (!limited || !cause || !cause->limiter) return std::string();
  std::string key = cause->source;
  // The separator keeps the parts apart: without it, source "ab" with tag "c" would share a key
  // with "a" and "bc".
  key.append(1, '\x1f').append(tag).append(1, '\x1f').append(format ? format : "");
  std::function<LogRateLimiter::HeldLine()> held;
  if (text && writeLater) {
    // The text is made while admit runs, when the caller's arguments are still alive; the writer
    // returned owns its string and can run later.
    held = [&]() -> LogRateLimiter::HeldLine {
      return [line = text(), write = std::move(writeLater)](const std::string& note) {
        // The limiter may run this inside a later admit, on a thread with a cause in force; the
        // line would then be limited a second time.
        const UncausedScope nobodys;
        write(line + note);
      };
    };
  }
  // The source's lines of every tag and format come out in the order of their events.
  const auto heldBack = cause->limiter->admit(key, held, cause->source);
  if (!heldBack) return std::nullopt;
  return LogRateLimiter::heldBackNote(*heldBack);
}

std::optional<std::string> admitCausedLine(std::string_view tag, const char* format, bool limited,
                                           const std::function<std::string()>& text,
                                           std::function<void(const std::string& line)> writeLater) {
  // Keeps the text from being formatted twice, which matters when it reads a va_list that can be
  // gone through only once.
  std::optional<std::string> made;
  const std::function<std::string()> once = [&] {
    if (!made) made = text();
    return *made;
  };
  const auto end = admitCaused(tag, format, limited, once, std::move(writeLater));
  if (!end) return std::nullopt;
  return once() + *end;
}

}  // namespace platform_log
