/*
 * Keeps the desktop's key-repeat delay and interval in a cached Rate that callers fetch with
 * rate(). Where GNOME's setting object exists, its callback runs read() and refresh() does
 * nothing; otherwise refresh() queries XKB again. A display that can't be opened or queried leaves
 * both fields empty.
 */
#include "Mac/Daemon/buttons/SystemKeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/desktop/GnomeKeyRepeatSetting.h"
#include "Platform/desktop/X11Display.h"

namespace {

SystemKeyRepeat::Rate readXkb() {
  SystemKeyRepeat::Rate rate;
  const char* displayName = std::getenv("DISPLAY");
  if (!displayName || !*displayName) return rate;
  const auto connection = desktop::X11Display::open(displayName, "the key repeat");
  if (!connection) return rate;
  unsigned delay = 0, interval = 0;
  bool read = false;
  const bool held =
      connection->use([&] { read = XkbGetAutoRepeatRate(connection->get(), XkbUseCoreKbd, &delay, &interval); });
  if (held && read) {
    // Zero is not taken as a rate: the field stays empty, which the trace in read() prints as -1.
    if (delay > 0) rate.delay = std::chrono::milliseconds(delay);
    if (interval > 0) rate.interval = std::chrono::milliseconds(interval);
  }
  return rate;
}

// GNOME's preference is read once and followed; the X server's, where GNOME keeps none, is
// read again on each refresh.
class DesktopKeyRepeat final : public SystemKeyRepeat {
 public:
  explicit DesktopKeyRepeat(runloop::RunLoop& loop) : gnome_(GnomeKeyRepeatSetting::create(loop, [this] { read(); })) {
    // The first read waits until gnome_ is set, since read() chooses its source by it.
    read();
  }
  Rate rate() const override { return rate_; }
  void refresh() override {
    if (!gnome_) read();
  }

 private:
  void read() {
    rate_ = gnome_ ? Rate{gnome_->delay(), gnome_->interval()} : readXkb();
    corv::trace("AutoRepeat", 3, "system key repeat (%s): delay %lld ms, interval %lld ms", gnome_ ? "GNOME" : "XKB",
                rate_.delay ? static_cast<long long>(rate_.delay->count()) : -1LL,
                rate_.interval ? static_cast<long long>(rate_.interval->count()) : -1LL);
  }

  std::unique_ptr<GnomeKeyRepeatSetting> gnome_;
  Rate rate_;
};

}  // namespace

std::unique_ptr<SystemKeyRepeat> SystemKeyRepeat::createDesktop(runloop::RunLoop& loop) {
  return std::make_unique<DesktopKeyRepeat>(loop);
}
