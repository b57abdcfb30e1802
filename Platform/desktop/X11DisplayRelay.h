#pragma once
// A relay between one program's window library and its X server. Qt's X11 platform ends
// the whole process when its display connection breaks; a library connected through the
// relay never sees it break. While the server lives, every byte and every passed file
// descriptor goes through unchanged. Once the server is gone the relay answers each
// request itself: an error, so no caller waits for a reply forever, and for a property
// change also the property notification a caller asking for the server's time waits on.
// The windows are then drawn nowhere and the program goes on; one line of the platform
// log tells the loss.
//
// The relay listens on an abstract socket under a display number of its own (":N", from a
// range X servers do not take) and serves connections of its own process only. It runs on
// a thread of its own and calls nothing of the program but the platform log.

#include <memory>
#include <string>

namespace desktop {

class X11DisplayRelay {
 public:
  // Relays to `display` (empty: $DISPLAY). `user` names the library's windows in the log
  // line ("the agent's windows"). nullptr, with `error` set, when no display number could
  // be taken.
  static std::unique_ptr<X11DisplayRelay> start(const std::string& display, std::string user, std::string* error);
  ~X11DisplayRelay();
  X11DisplayRelay(const X11DisplayRelay&) = delete;
  X11DisplayRelay& operator=(const X11DisplayRelay&) = delete;

  // The display name to connect to, ":N".
  const std::string& name() const;
  // True once the server went away under a relayed connection.
  bool serverGone() const;

  struct Impl;

 private:
  explicit X11DisplayRelay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
