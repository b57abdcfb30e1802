#pragma once
// The application in front, as the desktop tells it: which process owns the active window,
// and a call each time the active window changes.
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
  // Calls `switched` on `loop` each time the active window changes. False when the desktop
  // cannot be watched (no display).
  virtual bool start(runloop::RunLoop& loop, std::function<void()> switched) = 0;
  virtual void stop() = 0;
  // The application of the active window now; nullopt when there is none or it is unknown.
  virtual std::optional<ForegroundApplication> activeApplication() = 0;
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
