#include "Platform/desktop/X11ForegroundSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/desktop/X11Display.h"
#include "Platform/log/PlatformLog.h"

namespace desktop {

struct X11ForegroundSource::Connection {
  std::unique_ptr<X11Display> x;
  Display* display = nullptr;
  Window root = 0;
  Atom activeWindow = 0;
  Atom wmPid = 0;
  Atom gtkApplicationId = 0;
  Atom utf8String = 0;
  runloop::SourceRef source;

  ~Connection() {
    if (source) source->cancel();
  }

  // Reads one CARDINAL or WINDOW property of 32 bits.
  std::optional<unsigned long> property32(Window window, Atom name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, 1, False, type, &actualType, &format, &count, &after, &data) !=
            Success ||
        !data)
      return std::nullopt;
    std::optional<unsigned long> value;
    if (actualType == type && format == 32 && count == 1) value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return value;
  }

  // Reads one text property of 8-bit units, up to `limit` bytes; empty when it is absent,
  // of another type, or longer.
  std::string propertyText(Window window, Atom name, Atom type, long limit = 256) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, limit / 4, False, type, &actualType, &format, &count, &after,
                           &data) != Success ||
        !data)
      return {};
    std::string value;
    if (actualType == type && format == 8 && after == 0) value.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return value;
  }
};

namespace {
// A window that went away between the two reads must not end the process.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

X11ForegroundSource::X11ForegroundSource(std::string display, ApplicationIdentity& identity)
    : displayName_(std::move(display)), identity_(identity) {}
X11ForegroundSource::~X11ForegroundSource() = default;

bool X11ForegroundSource::start(runloop::RunLoop& loop, std::function<void()> switched) {
  stop();
  loop_ = &loop;
  switched_ = std::move(switched);
  if (open()) return true;
  const char* display = displayName_.empty() ? std::getenv("DISPLAY") : displayName_.c_str();
  if (!display || !*display) return false;
  // A session's server may come up after the agent: the first that answers is watched.
  platform_log::write(platform_log::Level::Info, "x11",
                      "No X server answers on %s yet: the foreground source looks for one every second", display);
  followServer();
  return true;
}

bool X11ForegroundSource::open() {
  auto c = std::make_unique<Connection>();
  c->x = X11Display::open(displayName_, "the foreground source");
  if (!c->x) return false;
  c->display = c->x->get();
  const bool held = c->x->use([&] {
    XSetErrorHandler(ignoreErrors);
    c->root = DefaultRootWindow(c->display);
    c->activeWindow = XInternAtom(c->display, "_NET_ACTIVE_WINDOW", False);
    c->wmPid = XInternAtom(c->display, "_NET_WM_PID", False);
    c->gtkApplicationId = XInternAtom(c->display, "_GTK_APPLICATION_ID", False);
    c->utf8String = XInternAtom(c->display, "UTF8_STRING", False);
    XSelectInput(c->display, c->root, PropertyChangeMask);
    XFlush(c->display);
  });
  if (!held) return false;
  Connection* raw = c.get();
  c->source = loop_->addFd(ConnectionNumber(c->display), runloop::kReadable, [this, raw](unsigned) {
    bool changed = false;
    const bool held = raw->x->use([&] {
      while (XPending(raw->display)) {
        XEvent event;
        XNextEvent(raw->display, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == raw->activeWindow) changed = true;
      }
    });
    if (!held) return serverLost();
    if (changed) tellWhenSwitched();
  });
  connection_ = std::move(c);
  return true;
}

void X11ForegroundSource::tellWhenSwitched() {
  if (switched_ && news_.isNews(activeApplication())) switched_();
}

void X11ForegroundSource::serverLost() {
  connection_->source->cancel();
  news_.forget();
  followServer();
}

// No server, or it went away: once one answers on the display, the source watches it, and
// the application in front there counts as a switch.
void X11ForegroundSource::followServer() {
  const bool again = connection_ != nullptr;
  serverReturn_.follow(*loop_, [this, again] {
    if (!open()) return false;
    platform_log::write(platform_log::Level::Info, "x11", again ? "The foreground source uses the X server of %s again"
                                                              : "The foreground source uses the X server of %s",
                        DisplayString(connection_->display));
    tellWhenSwitched();
    return true;
  });
}

void X11ForegroundSource::stop() {
  serverReturn_.stop();
  connection_.reset();
  news_.forget();
}

std::optional<ForegroundApplication> X11ForegroundSource::activeApplication() {
  if (!connection_ || connection_->x->lost()) return std::nullopt;
  Connection& c = *connection_;
  std::optional<unsigned long> pid;
  std::string windowClass, applicationId;
  const bool held = c.x->use([&] {
    auto window = c.property32(c.root, c.activeWindow, XA_WINDOW);
    if (!window || *window == 0) return;
    pid = c.property32(Window(*window), c.wmPid, XA_CARDINAL);
    if (!pid || *pid == 0 || *pid > unsigned(INT_MAX)) return;
    XClassHint hint{};
    if (XGetClassHint(c.display, Window(*window), &hint)) {
      if (hint.res_class) windowClass = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    // A GTK application names its desktop entry itself; apart from it only the class tells.
    applicationId = c.propertyText(Window(*window), c.gtkApplicationId, c.utf8String);
  });
  if (!held) {
    serverLost();
    return std::nullopt;
  }
  if (!pid || *pid == 0 || *pid > unsigned(INT_MAX)) return std::nullopt;
  return identity_.application(pid_t(*pid), applicationId, windowClass);
}

}  // namespace desktop
