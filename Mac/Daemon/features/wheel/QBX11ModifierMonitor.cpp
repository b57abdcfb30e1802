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

QBX11ModifierMonitor::QBX11ModifierMonitor(std::function<void()> changed, const std::string& display)
    : changed_(std::move(changed)) {
  auto connection = desktop::X11Display::open(display, "the modifier monitor");
  if (!connection) return;
  ::Display* x = connection->get();
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(x, &opcode, &event, &error, &major, &minor)) return;
  display_ = new Display{std::move(connection), x, event};
  if (!changed_) return;
  XkbSelectEventDetails(x, XkbUseCoreKbd, XkbStateNotify, XkbModifierStateMask, XkbModifierStateMask);
  XFlush(x);
  if (runloop::RunLoop* loop = runloop::RunLoop::main())
    source_ = loop->addFd(ConnectionNumber(x), runloop::kReadable, [this](unsigned events) {
      // A server gone away: stop watching rather than read a dead connection.
      if ((events & runloop::kHangup) || display_->connection->lost()) {
        source_->cancel();
        return;
      }
      drain();
    });
}

QBX11ModifierMonitor::~QBX11ModifierMonitor() {
  if (source_) source_->cancel();
  delete display_;
}

void QBX11ModifierMonitor::drain() {
  bool modifiersChanged = false;
  while (!display_->connection->lost() && XPending(display_->x) > 0) {
    XEvent event;
    XNextEvent(display_->x, &event);
    if (event.type == display_->xkbEvent &&
        reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbStateNotify)
      modifiersChanged = true;
  }
  if (modifiersChanged && changed_) changed_();
}

unsigned QBX11ModifierMonitor::modifiers() const {
  if (!display_ || display_->connection->lost()) return 0;
  XkbStateRec state{};
  if (XkbGetState(display_->x, XkbUseCoreKbd, &state) != Success) return 0;
  return state.mods;
}

bool QBX11ModifierMonitor::optionHeld() const { return (modifiers() & Mod1Mask) != 0; }

bool QBX11ModifierMonitor::shiftHeld() const { return (modifiers() & ShiftMask) != 0; }
