#include "Platform/pointer/X11ScreenChanges.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace pointing {

X11ScreenChanges::X11ScreenChanges(std::string display, Callback callback) : callback_(std::move(callback)) {
  display_ = desktop::X11Display::open(display, "the screen change watcher");
  if (!display_) return;
  ::Display* x = display_->get();
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(x, &eventBase, &errorBase)) return;
  XRRSelectInput(x, DefaultRootWindow(x), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
  monitors_ = ReadMonitors();
  XSync(x, False);
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return;
  thread_ = std::thread([this] { Watch(); });
}

X11ScreenChanges::~X11ScreenChanges() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // The thread ends at the next wake-up; a failed write would leave it waiting.
    while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (stopFd_ >= 0) close(stopFd_);
}

std::vector<Monitor> X11ScreenChanges::ReadMonitors() {
  std::vector<Monitor> result;
  ::Display* x = display_->get();
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
  if (!monitors) return result;
  for (int i = 0; i < count; ++i)
    result.push_back(Monitor{monitors[i].primary != 0, monitors[i].x, monitors[i].y,
                             static_cast<std::uint32_t>(monitors[i].width),
                             static_cast<std::uint32_t>(monitors[i].height)});
  XRRFreeMonitors(monitors);
  return result;
}

void X11ScreenChanges::Watch() {
  ::Display* x = display_->get();
  pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    // Events Xlib has read already do not show on the socket.
    if (XPending(x) == 0) {
      const int ready = poll(fds, 2, kRecheckMilliseconds);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (fds[0].revents & (POLLHUP | POLLERR)) return;
    }
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      XRRUpdateConfiguration(&event);
    }
    if (display_->lost()) return;
    // After events, and now and then without: monitors a client sets (RandR 1.5) come
    // with no event at all.
    std::vector<Monitor> now = ReadMonitors();
    if (now == monitors_) continue;
    monitors_ = std::move(now);
    if (callback_) callback_();
  }
}

}  // namespace pointing
