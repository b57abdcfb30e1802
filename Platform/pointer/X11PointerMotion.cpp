#include "Platform/pointer/X11PointerMotion.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>
#include <time.h>

#include "Platform/log/PlatformLog.h"
#include "Platform/pointer/X11Screens.h"

namespace pointing {
namespace {

std::uint64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

bool anyButtonHeld(const XIButtonState& buttons) {
  for (int i = 0; i < buttons.mask_len; ++i)
    if (buttons.mask[i] != 0) return true;
  return false;
}

}  // namespace

X11PointerMotion::X11PointerMotion(std::string display) : displayName_(std::move(display)) {}

X11PointerMotion::~X11PointerMotion() { unwatch(); }

bool X11PointerMotion::watch(runloop::RunLoop& loop, MoveHandler onMove, LostHandler onLost, std::string& why) {
  unwatch();
  loop_ = &loop;
  if (!open(why)) return false;
  onMove_ = std::move(onMove);
  onLost_ = std::move(onLost);
  return true;
}

bool X11PointerMotion::open(std::string& why) {
  auto connection = desktop::X11Display::open(displayName_, "the mouse monitor");
  if (!connection) {
    why = "no X display to watch";
    return false;
  }
  ::Display* x = connection->get();
  bool ready = false;
  const bool held = connection->use([&] {
    int event = 0, error = 0;
    if (!XQueryExtension(x, "XInputExtension", &opcode_, &event, &error)) {
      why = "the X server has no XInput extension";
      return;
    }
    int major = 2, minor = 0;
    if (XIQueryVersion(x, &major, &minor) != Success) {
      why = "the X server has no XInput 2";
      return;
    }
    const Window root = DefaultRootWindow(x);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(x, root, &mask, 1);
    if (!XIGetClientPointer(x, None, &pointerDevice_)) pointerDevice_ = 2;  // the virtual core pointer
    int randrError = 0;
    if (XRRQueryExtension(x, &randrEvent_, &randrError)) XRRSelectInput(x, root, RRScreenChangeNotifyMask);
    else randrEvent_ = -1;
    monitors_ = readX11Monitors(x);
    XSync(x, False);
    ready = true;
  });
  if (!held) why = "the X server went away";
  if (!held || !ready) return false;
  display_ = std::move(connection);
  // At the socket's end too: the drain's read finds the loss.
  source_ = loop_->addFd(ConnectionNumber(x), runloop::kReadable, [this](unsigned) { Drain(); });
  return true;
}

void X11PointerMotion::unwatch() {
  serverReturn_.stop();
  if (source_) source_->cancel();
  source_.reset();
  onMove_ = nullptr;
  onLost_ = nullptr;
  display_.reset();
}

// The server went away: the moves on the server that answers on the display next are
// watched, with the same handlers.
void X11PointerMotion::FollowServer() {
  if (source_) source_->cancel();
  serverReturn_.follow(*loop_, [this] {
    std::string why;
    if (!open(why)) return false;
    platform_log::write(platform_log::Level::Info, "x11", "The mouse monitor watches the pointer on the X server of %s again",
                        DisplayString(display_->get()));
    return true;
  });
}

void X11PointerMotion::Drain() {
  ::Display* x = display_->get();
  // The moves go to the handler once the connection's calls are done.
  std::vector<PointerMove> moves;
  const bool held = display_->use([&] {
    // Events Xlib has already read do not show on the socket: empty its queue.
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&event);
        monitors_ = readX11Monitors(x);
        continue;
      }
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(x, cookie)) continue;
      const bool motion = cookie->evtype == XI_RawMotion;
      XFreeEventData(x, cookie);
      if (!motion) continue;
      const std::uint64_t at = monotonicNanoseconds();
      Window root = 0, child = 0;
      double rootX = 0, rootY = 0, windowX = 0, windowY = 0;
      XIButtonState buttons{};
      XIModifierState modifiers{};
      XIGroupState group{};
      const bool found = XIQueryPointer(x, pointerDevice_, DefaultRootWindow(x), &root, &child, &rootX, &rootY,
                                        &windowX, &windowY, &buttons, &modifiers, &group);
      const bool held = found && anyButtonHeld(buttons);
      if (buttons.mask) XFree(buttons.mask);
      if (!found || held) continue;
      moves.push_back(PointerMove{rootX, rootY, at, monitorAt(monitors_, rootX, rootY)});
    }
  });
  if (!held) FollowServer();
  for (const PointerMove& move : moves)
    if (onMove_) onMove_(move);
}

}  // namespace pointing
