#pragma once
// How long a test waits for something that is to come (a page, a log line, a process, a
// socket, a diversion): a ceiling that only a hang reaches, never a measure of how fast a
// step was. A run slower by design (the sanitizer builds, the emulated machine) says how
// much slower in CORV_TEST_SLOWDOWN, a factor of at least 1 that scripts/test and
// scripts/vm-test set; each wait's ceiling grows by it.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

namespace corv::testing {

// The ceiling of one wait on a plain build.
inline constexpr std::chrono::milliseconds kPatienceOnAPlainBuild = std::chrono::minutes(2);

// The factor named by `text` (CORV_TEST_SLOWDOWN's value): 1 when there is none or it is
// not a number from 1 to 100.
inline double slowdownOf(const char* text) {
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double factor = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(factor >= 1.0 && factor <= 100.0)) return 1.0;
  return factor;
}

inline double slowdown() { return slowdownOf(std::getenv("CORV_TEST_SLOWDOWN")); }

// The ceiling of one wait in this run.
inline std::chrono::milliseconds patience() {
  return std::chrono::milliseconds(static_cast<long long>(kPatienceOnAPlainBuild.count() * slowdown()));
}

// The last `lines` lines of `text` (a log), for a failure message.
inline std::string tailOf(const std::string& text, int lines = 40) {
  size_t at = text.size();
  if (at > 0 && text[at - 1] == '\n') --at;  // the last line's own end
  for (int n = 0; n < lines; ++n) {
    const size_t nl = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    if (nl == std::string::npos) return text;
    at = nl;
  }
  return text.substr(at + 1);
}

// Says on standard error that a wait reached its ceiling: what it waited for, what it saw.
inline void reportGaveUp(std::string_view waitedFor, std::string_view saw = {},
                         std::chrono::milliseconds waited = patience()) {
  std::cerr << "gave up after " << std::chrono::duration<double>(waited).count() << " s waiting for " << waitedFor
            << '\n';
  if (!saw.empty()) std::cerr << "what it saw:\n" << saw << '\n';
}

// Asks `done` every `step` until it holds, for a condition another process or thread
// makes true; false, after saying what it waited for (and `saw()`, when given), when it
// did not hold within `guard`.
template <class Done, class Saw = std::string (*)()>
bool pollUntil(Done&& done, std::string_view waitedFor, Saw saw = nullptr,
               std::chrono::milliseconds step = std::chrono::milliseconds(10),
               std::chrono::milliseconds guard = patience()) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      std::string seen;
      if constexpr (std::is_pointer_v<Saw>) {
        if (saw) seen = saw();
      } else if constexpr (!std::is_null_pointer_v<Saw>) {
        seen = saw();
      }
      reportGaveUp(waitedFor, seen, guard);
      return false;
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace corv::testing
