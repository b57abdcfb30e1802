#pragma once
// The return of an X server to a display whose server went away, for a user of the display
// that keeps watching it on a run loop: once its connection is lost, it looks for a server
// every kInterval (as the agent's windows do) and opens its connection again at the first
// look that finds one. No timer runs while the connection holds.

#include <chrono>
#include <functional>

#include "Platform/runloop/RunLoop.h"

namespace desktop {

class X11ServerReturn {
 public:
  static constexpr runloop::Duration kInterval = std::chrono::seconds(1);

  X11ServerReturn() = default;
  ~X11ServerReturn() { stop(); }
  X11ServerReturn(const X11ServerReturn&) = delete;
  X11ServerReturn& operator=(const X11ServerReturn&) = delete;

  // On `loop`'s thread: runs `reopen` there at each look until it returns true (it opened
  // the connection again). Nothing when already looking.
  void follow(runloop::RunLoop& loop, std::function<bool()> reopen);
  // No look after it returns (on the loop's thread).
  void stop();
  bool following() const { return following_; }

 private:
  runloop::SourceRef timer_;
  bool following_ = false;
};

}  // namespace desktop
