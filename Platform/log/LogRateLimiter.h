#pragma once
// A limit on the log lines others can cause: at most one line per source (a user, an
// address, a connection's owner) and interval. Lines held back are counted, and the count
// goes with the source's next line, so a flood costs a line an interval and still tells
// how big it was. A limiter given a scheduler also writes the last line it held back when
// the interval ends, with the count of those held before it: a flood's last word (a
// device's latest state) is never lost to a quiet that follows. Sources may form a group
// (the lines of every kind one device causes): the group's lines come out in the order of
// their events, a line held back in it written before any later line of the group (before
// its own interval ends, where need be), so the group's last line is its latest. At most
// kMaxSources sources are followed; once that many are, those quiet for an interval are
// forgotten, and newcomers beyond share one entry. Safe from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform_log {

class LogRateLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Runs `task` once `delay` (of the limiter's clock) has passed, on any thread.
  using Scheduler = std::function<void(std::chrono::steady_clock::duration delay, std::function<void()> task)>;
  // Writes a line held back, ending it with `note` (heldBackNote of those held before it).
  using HeldLine = std::function<void(const std::string& note)>;

  static constexpr std::size_t kMaxSources = 4096;
  static constexpr std::chrono::seconds kDefaultInterval{60};

  // An empty `clock` is the steady clock; without a `scheduler` no held line is written.
  explicit LogRateLimiter(std::chrono::steady_clock::duration interval = kDefaultInterval, Clock clock = {},
                          Scheduler scheduler = {});

  // Whether a line about `source` may be written now: nullopt when it is held back, else
  // how many were held back since the source's last line written. `held` makes the writer
  // of a line held back (asked only then, and only with a scheduler); the latest one held
  // in an interval is written when the interval ends, unless a line of the source came
  // after the interval first. With a `group`, the lines the group's other sources held back
  // before this one are written first, in the order held, before it is (now, or held).
  std::optional<std::uint64_t> admit(const std::string& source, const std::function<HeldLine()>& held = {},
                                     const std::string& group = {});

  // " (N more like it held back)" for a count above 0, else nothing: the end of the line.
  static std::string heldBackNote(std::uint64_t heldBack);

 private:
  struct Source {
    std::chrono::steady_clock::time_point lastLine;
    std::uint64_t heldBack = 0;
    HeldLine latestHeld;       // the writer of the last line held back, while one waits
    std::uint64_t heldAt = 0;  // when it was held, in the order of all lines held
    std::string group;
  };
  // A held line taken to be written, with the note that ends it.
  struct Taken {
    HeldLine line;
    std::string note;
  };
  using Sources = std::unordered_map<std::string, Source>;

  // The interval of `source` that held a line ended: its latest held line is written.
  void writeHeld(const std::string& source);
  // Under the lock: takes the held lines of `group` held before `before` (every one by
  // default), in the order held, each the line of its source's new interval from `now`.
  std::vector<Taken> takeHeldOfGroup(const std::string& group, std::chrono::steady_clock::time_point now,
                                     std::uint64_t before = UINT64_MAX);
  // Under the lock: the held line of the entry, which starts its new interval at `now`.
  Taken take(Sources::iterator entry, std::chrono::steady_clock::time_point now);
  // Under the lock: the source's held line is no longer waiting in its group.
  void forgetHeld(const Source& source);

  const std::chrono::steady_clock::duration interval_;
  Clock clock_;
  Scheduler scheduler_;
  std::mutex mutex_;
  Sources sources_;
  std::uint64_t heldCount_ = 0;
  // Each group's sources with a line held, by when it was held.
  std::unordered_map<std::string, std::map<std::uint64_t, std::string>> heldOfGroups_;
};

}  // namespace platform_log
