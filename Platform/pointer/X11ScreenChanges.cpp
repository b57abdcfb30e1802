#include "Platform/pointer/X11ScreenChanges.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "Platform/desktop/X11ServerReturn.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/pointer/X11Screens.h"

namespace pointing {

X11ScreenChanges::X11ScreenChanges(std::string display, Callback callback)
    : displayName_(std::move(display)), callback_(std::move(callback)) {
  if (!open()) return;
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

bool X11ScreenChanges::open() {
  auto connection = desktop::X11Display::open(displayName_, "the screen change watcher");
  if (!connection) return false;
  ::Display* x = connection->get();
  bool ready = false;
  std::vector<Monitor> monitors;
  const bool held = connection->use([&] {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(x, &eventBase, &errorBase)) return;
    XRRSelectInput(x, DefaultRootWindow(x), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    monitors = readX11Monitors(x);
    XSync(x, False);
    ready = true;
  });
  if (!held || !ready) return false;
  monitors_ = std::move(monitors);
  display_ = std::move(connection);
  return true;
}

bool X11ScreenChanges::awaitServer() {
  for (;;) {
    pollfd stop{stopFd_, POLLIN, 0};
    constexpr auto kLook = std::chrono::duration_cast<std::chrono::milliseconds>(desktop::X11ServerReturn::kInterval);
    const int ready = poll(&stop, 1, static_cast<int>(kLook.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) return false;
    const std::vector<Monitor> before = monitors_;
    if (!open()) continue;
    platform_log::write(platform_log::Level::Info, "x11", "The screen change watcher uses the X server of %s again",
                        DisplayString(display_->get()));
    if (monitors_ != before && callback_) callback_();
    return true;
  }
}

void X11ScreenChanges::Watch() {
  for (;;) {
    ::Display* x = display_->get();
    pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    bool stopped = false;
    // Ends at the stop (or a failed wait), or inside the Xlib call that finds the server gone.
    display_->use([&] {
      for (;;) {
        // Events Xlib has read already do not show on the socket.
        if (XPending(x) == 0) {
          const int ready = poll(fds, 2, kRecheckMilliseconds);
          if (ready < 0 && errno == EINTR) continue;
          if (ready < 0 || fds[1].revents) {
            stopped = true;
            return;
          }
        }
        // At the socket's end the next read finds the loss.
        while (XPending(x) > 0) {
          XEvent event;
          XNextEvent(x, &event);
          XRRUpdateConfiguration(&event);
        }
        // After events, and now and then without: monitors a client sets (RandR 1.5) come
        // with no event at all.
        std::vector<Monitor> now = readX11Monitors(x);
        if (now == monitors_) continue;
        monitors_ = std::move(now);
        if (callback_) callback_();
      }
    });
    if (stopped) return;
    // The server went away: the one that answers on the display next is watched.
    if (!awaitServer()) return;
  }
}

}  // namespace pointing
