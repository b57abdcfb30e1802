#include "Platform/desktop/X11Display.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "Platform/log/PlatformLog.h"

// Xlib's own handler of refused requests (exported by libX11; declared in its internal
// header, which is not C++).
extern "C" int _XDefaultError(Display*, XErrorEvent*);

namespace desktop {
namespace {

constexpr const char* kTag = "x11";

// What ends XOpenDisplay when the server goes away after it answered the connection's setup
// (the requests the opening makes next find it gone).
struct LostWhileOpening {
  ::Display* display;
};

// Whether this thread is inside the XOpenDisplay of open().
thread_local bool opening = false;

// Xlib's default handler ends the process before a connection's own exit handler runs;
// this one returns, and the connection's handler takes over. A connection still being
// opened has none yet (Xlib's default would end the process): its opening ends here.
int returnFromIoError(::Display* display) {
  if (opening) throw LostWhileOpening{display};
  return 0;
}

// A refused request: its caller finds the call failed.
int ignoreRefusedRequest(::Display*, XErrorEvent*) { return 0; }

// Set at every opening: the window library of the process (Qt's X11 platform) puts a
// process-ending handler of its own in place when it starts.
void setReturningHandlers() {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  XSetIOErrorHandler(returnFromIoError);
  const XErrorHandler current = XSetErrorHandler(ignoreRefusedRequest);
  if (current != _XDefaultError && current != ignoreRefusedRequest) XSetErrorHandler(current);
}

// Xlib's record of a connection whose server went away may be waited on forever (the
// thread that found the loss keeps its lock; XCloseDisplay hangs there, and would write to
// the server): only its socket is closed, the record is kept.
void abandon(::Display* display) {
  close(ConnectionNumber(display));
  static std::mutex mutex;
  static auto* abandoned = new std::vector<::Display*>();
  std::lock_guard<std::mutex> lock(mutex);
  abandoned->push_back(display);
}

void logLoss(::Display* display, const std::string& user) {
  platform_log::write(platform_log::Level::Warning, kTag, "The X server of %s went away: %s stops using it",
                      DisplayString(display), user.c_str());
}

// The innermost use() on this thread.
thread_local const void* innermostUse = nullptr;

// Xlib writes to its socket with plain writes: to a server gone away such a write raises
// SIGPIPE, whose default action ends the whole process. While this thread talks to an X
// server SIGPIPE is held back on it, and one raised meanwhile is taken off unseen: the write
// fails with EPIPE instead, and the loss handler ends the calls.
thread_local sigset_t maskBeforeX;
sigset_t brokenPipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}
void holdBrokenPipe() {
  const sigset_t pipe = brokenPipe();
  pthread_sigmask(SIG_BLOCK, &pipe, &maskBeforeX);
}
void releaseBrokenPipe() {
  if (!sigismember(&maskBeforeX, SIGPIPE)) {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      const sigset_t pipe = brokenPipe();
      const timespec none{0, 0};
      sigtimedwait(&pipe, nullptr, &none);
    }
  }
  pthread_sigmask(SIG_SETMASK, &maskBeforeX, nullptr);
}

}  // namespace

X11Display::InUse::InUse(const X11Display* connection)
    : connection(connection), outer(static_cast<const InUse*>(innermostUse)) {
  if (!outer) holdBrokenPipe();
  innermostUse = this;
}
X11Display::InUse::~InUse() {
  innermostUse = outer;
  if (!outer) releaseBrokenPipe();
}

bool X11Display::inUseOnThisThread() const {
  for (auto* scope = static_cast<const InUse*>(innermostUse); scope; scope = scope->outer)
    if (scope->connection == this) return true;
  return false;
}

void X11Display::keepHandlersReturning() { setReturningHandlers(); }

std::unique_ptr<X11Display> X11Display::open(const std::string& name, std::string user) {
  setReturningHandlers();
  ::Display* display = nullptr;
  opening = true;
  holdBrokenPipe();
  try {
    display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  } catch (const LostWhileOpening& loss) {
    releaseBrokenPipe();
    opening = false;
    logLoss(loss.display, user);
    abandon(loss.display);
    return nullptr;
  }
  releaseBrokenPipe();
  opening = false;
  if (!display) return nullptr;
  std::unique_ptr<X11Display> connection(new X11Display(display, std::move(user)));
  XSetIOErrorExitHandler(display, &X11Display::onLost, connection.get());
  return connection;
}

X11Display::X11Display(::Display* display, std::string user) : display_(display), user_(std::move(user)) {}

X11Display::~X11Display() {
  // A server that went away unnoticed is not asked to close: XCloseDisplay would write to
  // it and wait for its answer.
  if (!lost() && hungUp()) noteLost();
  // The closing's own calls may still find it gone: the record is kept then as well.
  if (!lost() && use([this] { XCloseDisplay(display_); })) return;
  abandon(display_);
}

bool X11Display::hungUp() const {
  pollfd socket{ConnectionNumber(display_), POLLRDHUP, 0};
  if (poll(&socket, 1, 0) <= 0) return false;
  return (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void X11Display::noteLost() {
  if (!lost_.exchange(true)) logLoss(display_, user_);
}

// Runs inside the Xlib call that found the loss, after Xlib released the connection's lock.
void X11Display::onLost(::Display* display, void* self) {
  auto* connection = static_cast<X11Display*>(self);
  connection->noteLost();
  // Returning would have that call release the lock once more (and its callers go on with a
  // connection that is gone): the calls of use() end here instead, through Xlib's frames,
  // whose remaining steps served only a connection that is merely closed from now on.
  if (connection->inUseOnThisThread()) throw Lost{connection};
  platform_log::write(platform_log::Level::Error, kTag,
                      "A call of %s outside its connection's use() found the X server of %s gone: a fault of the "
                      "program, Xlib returns into that call",
                      connection->user_.c_str(), DisplayString(display));
}

}  // namespace desktop
