#pragma once
// The pointer of an X11 desktop (see PointerControl.h): the held keys from XQueryPointer's
// mask on the root window, warps with XWarpPointer relative to the root. The connection
// opens on the first call and again after its server went away.

#include <memory>
#include <mutex>
#include <string>

#include "Platform/desktop/X11Display.h"
#include "Platform/pointer/PointerControl.h"

namespace pointing {

class X11PointerControl : public PointerControl {
 public:
  // `display` empty: $DISPLAY.
  explicit X11PointerControl(std::string display = {});
  ~X11PointerControl() override;

  bool IsControlHeld() override;
  bool Warp(Position to) override;

 private:
  desktop::X11Display* connection();

  std::string displayName_;
  std::mutex mutex_;
  std::unique_ptr<desktop::X11Display> display_;
};

}  // namespace pointing
