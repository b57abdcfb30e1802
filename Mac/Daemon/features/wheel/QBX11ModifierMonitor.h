#pragma once
// The modifier keys of the X server's core keyboard: the current state asked through XKB,
// and a handler called on the run loop it is handed at every change of it (XKB state
// notifications read from the server's connection). Without a server no modifier is ever
// held and the handler is never called.

#include <functional>
#include <string>

#include "Platform/runloop/RunLoop.h"

class QBX11ModifierMonitor {
 public:
  // `display` empty: $DISPLAY. Asks the state only, watches nothing.
  explicit QBX11ModifierMonitor(const std::string& display = {});
  // Calls `changed` on `loop` (which outlives the monitor) at every change; `changed` may
  // be empty (no watching then).
  QBX11ModifierMonitor(runloop::RunLoop& loop, std::function<void()> changed, const std::string& display = {});
  ~QBX11ModifierMonitor();
  QBX11ModifierMonitor(const QBX11ModifierMonitor&) = delete;
  QBX11ModifierMonitor& operator=(const QBX11ModifierMonitor&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The effective modifier mask (X's ShiftMask, Mod1Mask...); 0 without a server.
  unsigned modifiers() const;
  // Option is Alt (Mod1) here.
  bool optionHeld() const;
  bool shiftHeld() const;

 private:
  QBX11ModifierMonitor(runloop::RunLoop* loop, std::function<void()> changed, const std::string& display);
  void drain();

  struct Display;
  Display* display_ = nullptr;
  std::function<void()> changed_;
  runloop::SourceRef source_;
};
