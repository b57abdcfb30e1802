#pragma once
// A connection to an X server, as every user of Xlib in the agent opens it. When the
// server goes away, Xlib's default is to end the process; a connection opened here ends
// only its own user: every later call on it fails, lost() turns true, and one line of the
// platform log says so. A user that keeps its connection opens a new one once the old is
// lost, and so follows a server that comes back. Xlib's default for a refused request (a
// window gone between two calls) ends the process too: while a connection is opened here,
// refused requests are ignored unless the program set a handler of its own.

#include <atomic>
#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace desktop {

class X11Display {
 public:
  // `name` empty: $DISPLAY. `user` names the connection's user in the log line ("the
  // foreground source"). nullptr when no server answers.
  static std::unique_ptr<X11Display> open(const std::string& name, std::string user);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // Puts the returning handlers back in place, as each opening does: for the program whose
  // window library set its process-ending ones again after the connections were opened
  // (a new Qt application).
  static void keepHandlersReturning();

  ::Display* get() const { return display_; }
  // True once the server has gone away.
  bool lost() const { return lost_.load(); }

 private:
  X11Display(::Display* display, std::string user);
  static void onLost(::Display* display, void* self);

  ::Display* display_;
  std::string user_;
  std::atomic<bool> lost_{false};
};

}  // namespace desktop
