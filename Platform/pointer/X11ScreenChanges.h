#pragma once
// Changes of an X11 desktop's monitors (see ScreenChanges.h): RandR screen and CRTC
// events are read on a thread of the watcher's own with its own connection; after each
// batch of events the monitor list (XRRGetMonitors, with the primary flag) is read again,
// and the callback runs once when it differs from the list before. The list is also read
// every kRecheckMilliseconds, since monitors a client sets come without an event. Without a server the
// watcher does nothing (`watching()` false).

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
  void Watch();

  Callback callback_;
  std::unique_ptr<desktop::X11Display> display_;
  int stopFd_ = -1;
  std::vector<Monitor> monitors_;
  std::thread thread_;
};

}  // namespace pointing
