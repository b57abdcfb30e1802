/*
 * Thins repeated events out with one window per kind, opened by the event that gets a line and
 * counting those that follow. Closing windows writes their counts and arms the timer again, and
 * the timer's callback is that same closing, so the chain goes on while a window holds a count.
 * The state has no lock: all calls belong on one thread.
 */
#include "Platform/ipc/RefusalLog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ipc {

RefusalLog::RefusalLog(std::string what, Write write, Clock clock, std::string verb)
    : what_(std::move(what)), verb_(std::move(verb)), write_(std::move(write)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

RefusalLog::~RefusalLog() {
  if (countTimer_) countTimer_->cancel();
  // Closes every window, so the arming within finds no count and sets no new timer.
  closeWindowsOverBy(clock_(), true);
}

std::string RefusalLog::countLine(const std::string& kind, std::uint64_t count) const {
  return verb_ + " " + std::to_string(count) + " more " + what_ + " " + kind + " in the minute after the first";
}

std::string RefusalLog::user(std::optional<uid_t> uid) {
  return uid ? "user " + std::to_string(*uid) : std::string("a user the bus cannot tell");
}

void RefusalLog::happened(const std::string& kind, const std::function<std::string()>& line) {
  const auto now = clock_();
  std::uint64_t carried = 0;
  if (auto open = windows_.find(kind); open != windows_.end()) {
    if (now - open->second.start < kWindow) {
      // Only a window's first count can change which window is due next.
      if (++open->second.unlogged == 1) armCountTimer(now);
      return;
    }
    // Taken out before the closing below, so the count joins this kind's next line and gets none
    // of its own.
    carried = open->second.unlogged;
    windows_.erase(open);
  }
  closeWindowsOverBy(now, false);
  if (windows_.size() >= kMaxKinds) closeWindowsOverBy(now, true);
  windows_.emplace(kind, Window{now, opened_++});
  if (!write_) return;
  write_(carried ? line() + " (and " + std::to_string(carried) + " more " + what_ + " in the minute before)" : line());
}

void RefusalLog::closeWindowsOverBy(std::chrono::steady_clock::time_point now, bool all) {
  // Collected first and written last: write_ runs once the windows and the timer are settled.
  std::vector<std::pair<std::string, Window>> over;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (all || now - it->second.start >= kWindow) {
      if (it->second.unlogged) over.emplace_back(it->first, it->second);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  armCountTimer(now);
  // In the order the windows opened, so the counts follow the lines they belong to.
  std::sort(over.begin(), over.end(), [](const auto& a, const auto& b) { return a.second.opened < b.second.opened; });
  if (write_)
    for (const auto& [kind, window] : over) write_(countLine(kind, window.unlogged));
}

void RefusalLog::armCountTimer(std::chrono::steady_clock::time_point now) {
  if (!loop_) loop_ = runloop::RunLoop::current();
  if (!loop_ || !loop_->isCurrent()) return;
  const Window* first = nullptr;
  for (const auto& [kind, window] : windows_)
    if (window.unlogged && (!first || window.start < first->start)) first = &window;
  if (countTimer_) countTimer_->cancel();
  countTimer_.reset();
  if (!first) return;
  const auto due = first->start + kWindow;
  // A window opened at 0 s whose first count comes at 20 s gets a timer of 40 s. Should it fire
  // early, nothing is over yet and the closing arms it again.
  countTimer_ = loop_->addTimer(std::chrono::duration_cast<runloop::Duration>(due > now ? due - now : now - now),
                                [this] { closeWindowsOverBy(clock_(), false); });
}

}  // namespace ipc
