#include "Platform/pointer/X11ScreenChanges.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/pointer/X11Screens.h"

namespace pointing {

X11ScreenChanges::X11ScreenChanges(std::string display, Callback callback) : callback_(std::move(callback)) {
  display_ = desktop::X11Display::open(display, "the screen change watcher");
  if (!display_) return;
  ::Display* x = display_->get();
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(x, &eventBase, &errorBase)) return;
  XRRSelectInput(x, DefaultRootWindow(x), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
  monitors_ = readX11Monitors(display_->get());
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
    std::vector<Monitor> now = readX11Monitors(display_->get());
    if (now == monitors_) continue;
    monitors_ = std::move(now);
    if (callback_) callback_();
  }
}

}  // namespace pointing
