#pragma once
// Changes of an X11 desktop's monitors (see ScreenChanges.h): RandR screen and CRTC
// events are read on a thread of the watcher's own with its own connection; after each
// batch of events the monitor list (XRRGetMonitors, with the primary flag) is read again,
// and the callback runs once when it differs from the list before. The list is also read
// every kRecheckMilliseconds, since monitors a client sets come without an event. Without a server the
// watcher does nothing (`watching()` false). When the server goes away, the thread looks
// for a server on the display as often as X11ServerReturn does and watches the first that
// answers, the callback running when its monitors differ from the last ones seen.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/desktop/X11Display.h"
#include "Platform/pointer/ScreenChanges.h"
#include "Platform/pointer/Screens.h"

namespace pointing {

class X11ScreenChanges : public ScreenChanges {
 public:
  static constexpr int kRecheckMilliseconds = 1000;

  // `display` empty: $DISPLAY. Events that come after the constructor returns are seen.
  X11ScreenChanges(std::string display, Callback callback);
  // Stops and joins the thread; no callback runs afterwards.
  ~X11ScreenChanges() override;

  bool watching() const { return thread_.joinable(); }

 private:
  // Opens the connection and reads the monitors; false when no server answers (or it has
  // no RandR).
  bool open();
  // Looks for a server until one answers (true) or the watcher stops (false).
  bool awaitServer();
  void Watch();

  std::string displayName_;
  Callback callback_;
  std::unique_ptr<desktop::X11Display> display_;
  int stopFd_ = -1;
  std::vector<Monitor> monitors_;
  std::thread thread_;
};

}  // namespace pointing
