#include "Mac/Daemon/plugins/X11FrontWindowTitleSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Platform/desktop/X11Display.h"

namespace agent {

namespace {

constexpr const char* kTag = "Untagged";

// A window property read whole; empty when the window has none of that type.
std::string property(Display* display, Window window, Atom name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Titles are short; 64 KiB (in 32-bit units) is far beyond any of them.
  if (XGetWindowProperty(display, window, name, 0, 16384, False, type, &actualType, &format, &count, &remaining,
                         &data) != Success)
    return {};
  std::string value;
  if (data && actualType == type && format == 8) value.assign(reinterpret_cast<const char*>(data), count);
  if (data && actualType == type && format == 32 && count > 0)
    value.assign(reinterpret_cast<const char*>(data), sizeof(long));
  if (data) XFree(data);
  return value;
}

}  // namespace

struct X11FrontWindowTitleSource::Connection {
  std::unique_ptr<desktop::X11Display> x;
  Atom activeWindow = None, wmPid = None, wmName = None, utf8 = None;
};

X11FrontWindowTitleSource::X11FrontWindowTitleSource(std::string display) : displayName_(std::move(display)) {}

X11FrontWindowTitleSource::~X11FrontWindowTitleSource() = default;

std::optional<FrontWindow> X11FrontWindowTitleSource::frontWindow() {
  // A server gone: the next server on the display (or none yet) is asked from now on.
  if (connection_ && connection_->x->lost()) connection_.reset();
  if (!connection_) {
    auto connection = std::make_unique<Connection>();
    connection->x = desktop::X11Display::open(displayName_, "the front window's reader");
    if (!connection->x) {
      if (!reportedMissingDisplay_) agentLog(kTag, 1, "-- no X display: the front window's title cannot be read");
      reportedMissingDisplay_ = true;
      return std::nullopt;
    }
    reportedMissingDisplay_ = false;
    Display* display = connection->x->get();
    const bool held = connection->x->use([&] {
      connection->activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
      connection->wmPid = XInternAtom(display, "_NET_WM_PID", False);
      connection->wmName = XInternAtom(display, "_NET_WM_NAME", False);
      connection->utf8 = XInternAtom(display, "UTF8_STRING", False);
    });
    if (!held) return std::nullopt;
    connection_ = std::move(connection);
  }
  Display* display = connection_->x->get();
  const Connection& c = *connection_;
  // A window that goes away between two reads gives BadWindow (ignored, see X11Display):
  // the reads then find nothing.
  std::optional<FrontWindow> front;
  const bool held = c.x->use([&] {
    const std::string active = property(display, DefaultRootWindow(display), c.activeWindow, XA_WINDOW);
    Window window = None;
    if (active.size() == sizeof(long)) window = static_cast<Window>(*reinterpret_cast<const long*>(active.data()));
    if (window != None) {
      FrontWindow found;
      const std::string pid = property(display, window, c.wmPid, XA_CARDINAL);
      if (pid.size() == sizeof(long)) found.pid = static_cast<pid_t>(*reinterpret_cast<const long*>(pid.data()));
      XClassHint hint{nullptr, nullptr};
      if (XGetClassHint(display, window, &hint)) {
        if (hint.res_name) found.instanceName = hint.res_name;
        if (hint.res_class) found.windowClass = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
      found.title = property(display, window, c.wmName, c.utf8);
      if (found.title.empty()) found.title = property(display, window, XA_WM_NAME, XA_STRING);
      front = std::move(found);
    }
    XSync(display, False);
  });
  if (!held) return std::nullopt;
  return front;
}

}  // namespace agent
