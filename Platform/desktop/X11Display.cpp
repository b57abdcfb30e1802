#include "Platform/desktop/X11Display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "Platform/log/PlatformLog.h"

// Xlib's own handler of refused requests (exported by libX11; declared in its internal
// header, which is not C++).
extern "C" int _XDefaultError(Display*, XErrorEvent*);

namespace desktop {
namespace {

// Xlib's default handler ends the process before a connection's own exit handler runs;
// this one returns, and the connection's handler takes over.
int returnFromIoError(::Display*) { return 0; }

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

// The connection whose calls run inside use() on this thread now.
thread_local const X11Display* connectionInUse = nullptr;

}  // namespace

X11Display::InUse::InUse(const X11Display* connection) : previous_(connectionInUse) { connectionInUse = connection; }
X11Display::InUse::~InUse() { connectionInUse = previous_; }

void X11Display::keepHandlersReturning() { setReturningHandlers(); }

std::unique_ptr<X11Display> X11Display::open(const std::string& name, std::string user) {
  setReturningHandlers();
  ::Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display) return nullptr;
  std::unique_ptr<X11Display> connection(new X11Display(display, std::move(user)));
  XSetIOErrorExitHandler(display, &X11Display::onLost, connection.get());
  return connection;
}

X11Display::X11Display(::Display* display, std::string user) : display_(display), user_(std::move(user)) {}

X11Display::~X11Display() {
  if (!lost_.load()) {
    XCloseDisplay(display_);
    return;
  }
  // Xlib's record of a connection whose server went away may wait forever for a reader that
  // left it at the loss (XCloseDisplay hangs there): only its socket is closed, the record
  // is kept.
  close(ConnectionNumber(display_));
  static std::mutex mutex;
  static auto* abandoned = new std::vector<::Display*>();
  std::lock_guard<std::mutex> lock(mutex);
  abandoned->push_back(display_);
}

// Runs inside the Xlib call that found the loss, after Xlib released the connection's lock.
void X11Display::onLost(::Display* display, void* self) {
  auto* connection = static_cast<X11Display*>(self);
  if (!connection->lost_.exchange(true))
    platform_log::write(platform_log::Level::Warning, "x11", "The X server of %s went away: %s stops using it",
                        DisplayString(display), connection->user_.c_str());
  // Returning would have that call release the lock once more (and its callers go on with a
  // connection that is gone): the calls of use() end here instead, through Xlib's frames,
  // whose remaining steps served only a connection that is merely closed from now on.
  if (connectionInUse == connection) throw Lost{};
}

}  // namespace desktop
