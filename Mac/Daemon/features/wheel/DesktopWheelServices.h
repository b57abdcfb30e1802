#pragma once
// The agent's wheel services: each output posts through an injector of its own, made by the
// injector factory the services are handed (on its output queue); Shift and Option are asked
// of the X server's keyboard ($DISPLAY); without an X
// server, or in a Wayland session, of the keyboards' own state or the modifiers the
// factory's queue holds (input::makeModifierStateWithoutX). The keyboard is connected when
// the services are made: the device objects of every device share them and ask from their
// own threads, so nothing is made at a first question.
// The handlers are timed by the clock the services are handed.

#include <memory>

#include "Mac/Daemon/features/wheel/WheelServices.h"

namespace input {
class ModifierState;
class QBInjectorFactory;
}  // namespace input
class QBX11ShiftState;

class DesktopWheelServices final : public WheelServices {
 public:
  // The factory and the clock must outlive the services and their outputs.
  DesktopWheelServices(const input::QBInjectorFactory& injectors, const QBWheelClock& clock);
  ~DesktopWheelServices() override;

  WheelScrollSink newScrollOutput() override { return injectorScrollOutput(injectors_); }
  bool shiftHeld() override;
  bool optionHeld() override;
  const QBWheelClock& clock() const override { return clock_; }

  // An output over a new injector of `injectors`, as newScrollOutput() makes them.
  static WheelScrollSink injectorScrollOutput(const input::QBInjectorFactory& injectors);

 private:
  // Connects to the keyboard the modifiers are asked of.
  void connectKeyboard();

  const input::QBInjectorFactory& injectors_;
  const QBWheelClock& clock_;
  std::unique_ptr<QBX11ShiftState> keyboard_;
  std::unique_ptr<input::ModifierState> withoutX_;
};
