#pragma once
// The pointer as a program steers it: which modifier keys are held with it, and moving it
// to a point of the desktop without a motion of the mouse (the pointer of a mouse that
// arrives from another computer).
//
// Implementations: X11PointerControl (XQueryPointer's key mask, XWarpPointer on the root
// window) and ScriptedPointerControl (tests).

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/pointer/Screens.h"

namespace pointing {

class PointerControl {
 public:
  virtual ~PointerControl() = default;
  // Whether a Control key is held now; false without a desktop.
  virtual bool IsControlHeld() = 0;
  // Moves the pointer to `to` (desktop pixels); false without a desktop.
  virtual bool Warp(Position to) = 0;
};

// Modifiers as the test sets them; every warp recorded.
class ScriptedPointerControl : public PointerControl {
 public:
  bool IsControlHeld() override {
    std::lock_guard lock(mutex_);
    return controlHeld_;
  }
  bool Warp(Position to) override {
    std::lock_guard lock(mutex_);
    warps_.push_back(to);
    return true;
  }
  void SetControlHeld(bool held) {
    std::lock_guard lock(mutex_);
    controlHeld_ = held;
  }
  std::vector<Position> Warps() const {
    std::lock_guard lock(mutex_);
    return warps_;
  }

 private:
  mutable std::mutex mutex_;
  bool controlHeld_ = false;
  std::vector<Position> warps_;
};

}  // namespace pointing
