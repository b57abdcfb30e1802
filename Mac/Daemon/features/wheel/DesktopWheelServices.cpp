/*
 * Builds scroll outputs over injectors and answers modifier questions from one of two sources. The
 * source is chosen once, during construction: the X keyboard if it connects, otherwise the state
 * that works without X. Later questions only read that choice.
 */
#include "Mac/Daemon/features/wheel/DesktopWheelServices.h"

#include "Mac/Daemon/features/wheel/QBX11ShiftState.h"
#include "Platform/input/ModifierState.h"
#include "Platform/input/QBInjector.h"
#include "Platform/input/QBInjectorFactory.h"

DesktopWheelServices::DesktopWheelServices(const input::QBInjectorFactory& injectors, const QBWheelClock& clock)
    : injectors_(injectors), clock_(clock) {
  connectKeyboard();
}
// Defined here because the owning pointers need the complete types, which the header only
// forward-declares.
DesktopWheelServices::~DesktopWheelServices() = default;

WheelScrollSink DesktopWheelServices::injectorScrollOutput(const input::QBInjectorFactory& injectors) {
  // Shared with the returned closure, so the injector lives as long as the last copy of the
  // output.
  std::shared_ptr<input::QBInjector> injector = injectors.newInjectorWithUnitWidthHeightLogger(0, 3.0, 3.0, nullptr);
  return [injector](const WheelScrollPost& post) {
    if (!injector) return;
    injector->InjectScrollXYXInchesYInchesScrollphaseInertiaTimestampPageswipeApplyHysteresisYFixedLineFactor(
        post.x, post.y, post.xInches, post.yInches, post.scrollPhase, 0, post.timestamp, false, true,
        post.yFixedLineFactor);
  };
}

void DesktopWheelServices::connectKeyboard() {
  if (!input::waylandSession()) {
    keyboard_ = std::make_unique<QBX11ShiftState>();
    // Dropping an unconnected keyboard is what selects the fallback below and in both questions.
    if (!keyboard_->connected()) keyboard_.reset();
  }
  if (!keyboard_) withoutX_ = input::makeModifierStateWithoutX(injectors_.queue());
}

bool DesktopWheelServices::shiftHeld() {
  if (keyboard_) return keyboard_->shiftHeld();
  return withoutX_->shiftHeld();
}

bool DesktopWheelServices::optionHeld() {
  if (keyboard_) return keyboard_->optionHeld();
  return withoutX_->altHeld();
}
