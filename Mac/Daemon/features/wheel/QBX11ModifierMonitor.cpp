#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <memory>

#include "Platform/desktop/X11Display.h"

struct QBX11ModifierMonitor::Display {
  std::unique_ptr<desktop::X11Display> connection;
  ::Display* x = nullptr;
  int xkbEvent = 0;
};

QBX11ModifierMonitor::QBX11ModifierMonitor(const std::string& display)
    : QBX11ModifierMonitor(nullptr, nullptr, display) {}

QBX11ModifierMonitor::QBX11ModifierMonitor(runloop::RunLoop& loop, std::function<void()> changed,
                                           const std::string& display)
    : QBX11ModifierMonitor(&loop, std::move(changed), display) {}

QBX11ModifierMonitor::QBX11ModifierMonitor(runloop::RunLoop* loop, std::function<void()> changed,
                                           const std::string& display)
    : changed_(loop ? std::move(changed) : nullptr) {
  auto connection = desktop::X11Display::open(display, "the modifier monitor");
  if (!connection) return;
  ::Display* x = connection->get();
  int event = 0;
  bool xkb = false;
  const bool held = connection->use([&] {
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    xkb = XkbQueryExtension(x, &opcode, &event, &error, &major, &minor);
    if (!xkb || !changed_) return;
    XkbSelectEventDetails(x, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
    XFlush(x);
  });
  if (!held || !xkb) return;
  display_ = new Display{std::move(connection), x, event};
  if (!changed_) return;
  source_ = loop->addFd(ConnectionNumber(x), runloop::kReadable, [this](unsigned events) {
    // At the socket's end the drain's read finds the loss; a server gone away is not
    // watched any more.
    drain();
    if ((events & runloop::kHangup) || display_->connection->lost()) source_->cancel();
  });
}

QBX11ModifierMonitor::~QBX11ModifierMonitor() {
  if (source_) source_->cancel();
  delete display_;
}

void QBX11ModifierMonitor::drain() {
  bool modifiersChanged = false;
  display_->connection->use([&] {
    while (XPending(display_->x) > 0) {
      XEvent event;
      XNextEvent(display_->x, &event);
      if (event.type == display_->xkbEvent && reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbStateNotify)
        modifiersChanged = true;
    }
  });
  if (modifiersChanged && changed_) changed_();
}

unsigned QBX11ModifierMonitor::modifiers() const {
  if (!display_) return 0;
  unsigned modifiers = 0;
  display_->connection->use([&] {
    XkbStateRec state{};
    if (XkbGetState(display_->x, XkbUseCoreKbd, &state) == Success) modifiers = state.mods;
  });
  return modifiers;
}

bool QBX11ModifierMonitor::optionHeld() const { return (modifiers() & Mod1Mask) != 0; }

bool QBX11ModifierMonitor::shiftHeld() const { return (modifiers() & ShiftMask) != 0; }
