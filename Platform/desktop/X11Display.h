#pragma once
// A connection to an X server, as every user of Xlib in the agent opens it. When the
// server goes away, Xlib's default is to end the process; a connection opened here ends
// only its own user: every later call on it fails, lost() turns true, and one line of the
// platform log says so. A user that keeps its connection opens a new one once the old is
// lost, and so follows a server that comes back. Xlib's default for a refused request (a
// window gone between two calls) ends the process too: while a connection is opened here,
// refused requests are ignored unless the program set a handler of its own.
//
// Xlib releases a connection's lock when it finds the server gone and then returns into the
// call that found it, which releases the lock a second time. A user that makes its calls
// inside use() never returns there: the Xlib call that finds the loss ends the calls at once
// (their thread of work ends at the loss), and nothing touches the connection afterwards.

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

  // What ends the calls of use() at the loss. Code inside use() that catches every
  // exception passes this one on.
  struct Lost {};

  // Runs `calls`, which use this connection, on the calling thread. When an Xlib call among
  // them finds the server gone, `calls` ends inside that call (it never returns into Xlib)
  // and use() returns false; true while the connection holds. A user makes every call on
  // its connection inside use(), and makes none once it returned false: the connection is
  // only closed then. The connection outlives the calls: nothing inside destroys it.
  template <class Calls>
  bool use(Calls&& calls) {
    const InUse scope(this);
    try {
      calls();
    } catch (const Lost&) {
      return false;
    }
    return !lost();
  }

 private:
  // Marks the connection as used inside use() on this thread, until it ends.
  class InUse {
   public:
    explicit InUse(const X11Display* connection);
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    const X11Display* previous_;
  };

  X11Display(::Display* display, std::string user);
  static void onLost(::Display* display, void* self);

  ::Display* display_;
  std::string user_;
  std::atomic<bool> lost_{false};
};

}  // namespace desktop
