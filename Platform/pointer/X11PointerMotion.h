#pragma once
// The pointer's moves on an X11 desktop (see PointerMotion.h): a connection of the
// watcher's own, a source of the watching loop, raw motion of the master pointers
// (XInput2 XI_RawMotion, selected on the root window); for each such event XIQueryPointer
// gives the position and the buttons, and a move with a button held is dropped. The
// monitors come from RandR, read again after each screen change. When the server goes
// away the watch waits for a server on the display again (X11ServerReturn) and goes on
// there with the same handlers; the lost handler never runs.

#include <memory>
#include <string>
#include <vector>

#include "Platform/desktop/X11Display.h"
#include "Platform/desktop/X11ServerReturn.h"
#include "Platform/pointer/PointerMotion.h"

namespace pointing {

class X11PointerMotion : public PointerMotion {
 public:
  // `display` empty: $DISPLAY.
  explicit X11PointerMotion(std::string display = {});
  ~X11PointerMotion() override;

  bool watch(runloop::RunLoop& loop, MoveHandler onMove, LostHandler onLost, std::string& why) override;
  void unwatch() override;

 private:
  bool open(std::string& why);
  void Drain();
  void FollowServer();

  std::string displayName_;
  runloop::RunLoop* loop_ = nullptr;
  std::unique_ptr<desktop::X11Display> display_;
  runloop::SourceRef source_;
  MoveHandler onMove_;
  LostHandler onLost_;
  int opcode_ = 0;
  int randrEvent_ = -1;
  int pointerDevice_ = 0;
  std::vector<Monitor> monitors_;
  desktop::X11ServerReturn serverReturn_;
};

}  // namespace pointing
