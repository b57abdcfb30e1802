#pragma once
// A limit on the log lines others can cause: at most one line per source (a user, an
// address, a connection's owner) and interval. Lines held back are counted, and the count
// goes with the source's next line, so a flood costs a line an interval and still tells
// how big it was. At most kMaxSources sources are followed; once that many are, those quiet
// for an interval are forgotten, and newcomers beyond share one entry. Safe from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform_log {

class LogRateLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::size_t kMaxSources = 4096;
  static constexpr std::chrono::seconds kDefaultInterval{60};

  // An empty `clock` is the steady clock.
  explicit LogRateLimiter(std::chrono::steady_clock::duration interval = kDefaultInterval, Clock clock = {});

  // Whether a line about `source` may be written now: nullopt when it is held back, else
  // how many were held back since the source's last line written.
  std::optional<std::uint64_t> admit(const std::string& source);

  // " (N more like it held back)" for a count above 0, else nothing: the end of the line.
  static std::string heldBackNote(std::uint64_t heldBack);

 private:
  struct Source {
    std::chrono::steady_clock::time_point lastLine;
    std::uint64_t heldBack = 0;
  };

  const std::chrono::steady_clock::duration interval_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Source> sources_;
};

}  // namespace platform_log
