// The X server's pointer mapping as the left-handed setting: buttons 1 and 3 exchanged.
// Every client receives MappingNotify when the mapping changes.

#include <X11/Xlib.h>

#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/X11Display.h"
#include "Platform/runloop/RunLoop.h"

namespace {
class X11LeftHandedSetting final : public LeftHandedSetting {
 public:
  X11LeftHandedSetting(runloop::RunLoop& loop, std::unique_ptr<desktop::X11Display> connection)
      : connection_(std::move(connection)), display_(connection_->get()) {
    source_ = loop.addFd(ConnectionNumber(display_), runloop::kReadable, [this](unsigned events) {
      // At the socket's end the drain's read finds the loss.
      drain();
      if (connection_->lost() || (events & runloop::kHangup)) source_->cancel();
    });
  }
  ~X11LeftHandedSetting() override { source_->cancel(); }

  bool leftHanded() override {
    unsigned char map[32] = {};
    int buttons = 0;
    if (!connection_->use([&] { buttons = XGetPointerMapping(display_, map, sizeof map); })) return false;
    return buttons >= 3 && map[0] == 3 && map[2] == 1;
  }

 private:
  void drain() {
    bool changed = false;
    connection_->use([&] {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify && event.xmapping.request == MappingPointer) changed = true;
      }
    });
    if (changed) tellObservers();
  }

  std::unique_ptr<desktop::X11Display> connection_;
  Display* display_;
  runloop::SourceRef source_;
};
}  // namespace

std::unique_ptr<LeftHandedSetting> LeftHandedSetting::createX11(runloop::RunLoop& loop, const std::string& display) {
  auto x = desktop::X11Display::open(display, "the left-handed setting");
  if (!x) return nullptr;
  return std::make_unique<X11LeftHandedSetting>(loop, std::move(x));
}
