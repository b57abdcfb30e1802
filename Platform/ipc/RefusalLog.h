#pragma once
// Lines about refused callers, at most one a minute per kind of refusal (a sender, or a
// sender's calls of one method): the first refusal of a kind is logged as it comes, those
// after it within the minute are only counted, and their number is told at the end of the
// kind's next line (after the minute), or in a line of its own once the minute is over and
// a refusal of another kind comes, or when the log ends. On a thread with a run loop the
// count's line is written when its minute ends, however quiet the sender fell. A kind names the refused user,
// not a connection: a user's flood of calls or notifications costs a line a minute, not a
// line each, however many connections it opens. The same limit serves other lines a
// stranger's calls can cause (calls served on trust): their verb replaces "refused".

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "Platform/runloop/RunLoop.h"

namespace ipc {

class RefusalLog {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Write = std::function<void(const std::string& line)>;

  static constexpr std::chrono::seconds kWindow{60};
  // Kinds followed at once; past this every window's count is written out early.
  static constexpr std::size_t kMaxKinds = 4096;

  // `what` names the refused things in the counts' lines ("calls", "notifications").
  // A count's line reads "<verb> <n> more <what> <kind> in the minute after the first".
  // An empty `clock` is the steady clock.
  RefusalLog(std::string what, Write write, Clock clock = {}, std::string verb = "refused");
  ~RefusalLog();
  RefusalLog(const RefusalLog&) = delete;
  RefusalLog& operator=(const RefusalLog&) = delete;

  // One refusal of `kind` ("from user 1000", "of setX from user 1000"); `line` makes its
  // line, asked for only when it is written.
  void refused(const std::string& kind, const std::function<std::string()>& line) { happened(kind, line); }
  // One line of `kind` in a log whose verb is not "refused".
  void happened(const std::string& kind, const std::function<std::string()>& line);

  // The user a refusal's kind names: "user 1000", or "a user the bus cannot tell".
  static std::string user(std::optional<uid_t> uid);

 private:
  struct Window {
    std::chrono::steady_clock::time_point start;
    std::uint64_t opened;  // the order windows opened in
    std::uint64_t unlogged = 0;
  };
  std::string countLine(const std::string& kind, std::uint64_t count) const;
  // Writes the counts of the windows over by `now` and forgets them.
  void closeWindowsOverBy(std::chrono::steady_clock::time_point now, bool all);
  // Arms the run loop's timer for the end of the first window still holding a count.
  void armCountTimer(std::chrono::steady_clock::time_point now);

  std::string what_;
  std::string verb_;
  Write write_;
  Clock clock_;
  std::unordered_map<std::string, Window> windows_;
  std::uint64_t opened_ = 0;
  runloop::RunLoop* loop_ = nullptr;  // the thread's loop the timer runs on, once armed
  runloop::SourceRef countTimer_;
};

}  // namespace ipc
