#pragma once
// The agent's wheel services: each output posts through an injector of the running system
// of its own (on the process's output queue); Shift is asked of the X server's keyboard
// ($DISPLAY), connected at the first question; without an X server, or in a Wayland session,
// of the keyboards' own state or the agent's held modifiers (input::makeModifierStateWithoutX).

#include <memory>

#include "Mac/Daemon/features/wheel/WheelServices.h"

namespace input {
class ModifierState;
}  // namespace input
class QBX11ShiftState;

class DesktopWheelServices final : public WheelServices {
 public:
  DesktopWheelServices();
  ~DesktopWheelServices() override;

  WheelScrollSink newScrollOutput() override { return injectorScrollOutput(); }
  bool shiftHeld() override;

  // An output over a new injector of the running system, as newScrollOutput() makes them.
  static WheelScrollSink injectorScrollOutput();

 private:
  bool asked_ = false;
  std::unique_ptr<QBX11ShiftState> keyboard_;
  std::unique_ptr<input::ModifierState> withoutX_;
};
