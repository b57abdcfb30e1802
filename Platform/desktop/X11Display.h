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
// call that found it, which releases the lock a second time; and the thread that found the
// loss keeps the connection's user lock, so any other thread's later call on it waits
// forever. Every call on a connection is therefore made inside use(): one thread at a time,
// the Xlib call that finds the loss ends the calls at once (they never return into Xlib),
// and a lost connection is never entered again. A call found making the loss outside use()
// is logged as the fault it is.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

typedef struct _XDisplay Display;

namespace desktop {

class X11Display {
 public:
  // `name` empty: $DISPLAY. `user` names the connection's user in the log line ("the
  // foreground source"). nullptr when no server answers, or it went away while the
  // connection was opened.
  static std::unique_ptr<X11Display> open(const std::string& name, std::string user);
  // Closes the connection; one whose server went away (noticed or not) is closed without
  // a word to the server and its record is kept, as Xlib may still wait on it.
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // Puts the returning handlers back in place, as each opening does: for the program whose
  // window library set its process-ending ones again after the connections were opened
  // (a new Qt application).
  static void keepHandlersReturning();

  // For the calls inside use(), and for the connection's socket and names (ConnectionNumber,
  // DisplayString), which touch no server.
  ::Display* get() const { return display_; }
  // True once the server has gone away.
  bool lost() const { return lost_.load(); }

  // What ends the calls of use() at the loss of `connection`. Code inside use() that catches
  // every exception passes this one on.
  struct Lost {
    const X11Display* connection;
  };

  // Runs `calls`, which use this connection, on the calling thread, while no other thread
  // runs calls of its own on it (they wait their turn). When an Xlib call among them finds
  // the server gone, `calls` ends inside that call (it never returns into Xlib) and use()
  // returns false; once the connection is lost, use() returns false at once without running
  // `calls`. True while the connection holds. A use() inside another on the same connection
  // takes part in the outer one: the loss ends both. The connection outlives the calls:
  // nothing inside destroys it.
  template <class Calls>
  bool use(Calls&& calls) {
    if (inUseOnThisThread()) {
      calls();
      return !lost();
    }
    std::lock_guard turn(turn_);
    if (lost()) return false;
    const InUse scope(this);
    try {
      calls();
    } catch (const Lost& loss) {
      if (loss.connection != this) throw;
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

    const X11Display* const connection;
    const InUse* const outer;
  };

  X11Display(::Display* display, std::string user);
  bool inUseOnThisThread() const;
  // Marks the connection lost; the first time, the line of the log.
  void noteLost();
  // Whether the server has hung up the connection's socket, seen without a word to it.
  bool hungUp() const;
  static void onLost(::Display* display, void* self);

  ::Display* display_;
  std::string user_;
  std::atomic<bool> lost_{false};
  std::mutex turn_;
};

}  // namespace desktop
