#pragma once
// The application in front, as the desktop tells it: which process owns the active window,
// and a call each time the application of the active window changes.
//
// Every source tells the same record, whatever the session: the window's process, what
// the compositor calls the window, and the Desktop Entry id of its application
// (ApplicationIdentity), which application profiles are stored by.
//
// Implementations: X11ForegroundSource (EWMH: _NET_ACTIVE_WINDOW on the root window,
// _NET_WM_PID, WM_CLASS and _GTK_APPLICATION_ID of that window), SwayForegroundSource (sway's IPC), GnomeShellForegroundSource
// (the suite's GNOME Shell extension), KWinForegroundSource (a KWin script) and
// FakeForegroundSource; SessionDesktop chooses one for the session.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "Platform/runloop/RunLoop.h"

namespace desktop {

struct ForegroundApplication {
  pid_t pid = 0;
  std::string path;              // the executable
  std::string name;              // the window's class name, else the executable's name
  std::string bundleIdentifier;  // the application's Desktop Entry id, empty when none is known
  std::string windowClass;       // WM_CLASS's class, else the Wayland application id
  std::string applicationId;     // the Wayland application id, or an X11 window's _GTK_APPLICATION_ID

  bool operator==(const ForegroundApplication&) const = default;
};

class ForegroundSource {
 public:
  virtual ~ForegroundSource() = default;
  // Calls `switched` on `loop` each time the application in front changes (see
  // FrontApplicationNews). False when the desktop cannot be watched (no display).
  virtual bool start(runloop::RunLoop& loop, std::function<void()> switched) = 0;
  virtual void stop() = 0;
  // The application of the active window now; nullopt when there is none or it is unknown.
  virtual std::optional<ForegroundApplication> activeApplication() = 0;
};

// Which readings of the application in front a source tells as a switch: one that differs
// from the last told, no window in front counting as a reading of its own. A window
// announced again, or another window of the same application, is no switch (a desktop may
// announce the active window many times a second). The first reading is always told, and
// once the source loses what it watched, forget() makes the next one a first again.
class FrontApplicationNews {
 public:
  // Whether `front` is to be told; remembered as the last told when it is.
  bool isNews(const std::optional<ForegroundApplication>& front) {
    if (told_ && *told_ == front) return false;
    told_ = front;
    return true;
  }
  void forget() { told_.reset(); }

 private:
  std::optional<std::optional<ForegroundApplication>> told_;  // empty: nothing told yet
};

class FakeForegroundSource : public ForegroundSource {
 public:
  bool start(runloop::RunLoop&, std::function<void()> switched) override {
    switched_ = std::move(switched);
    return true;
  }
  void stop() override { switched_ = {}; }
  std::optional<ForegroundApplication> activeApplication() override { return front; }

  // Test side: the new front application, told as a switch.
  void switchTo(std::optional<ForegroundApplication> application) {
    front = std::move(application);
    if (switched_) switched_();
  }
  bool started() const { return static_cast<bool>(switched_); }
  std::optional<ForegroundApplication> front;

 private:
  std::function<void()> switched_;
};

}  // namespace desktop
