/*
 * Translates the actions' requests into calls on one output queue, through the input helpers or
 * directly. The only state kept between calls is the wheel motion that has not yet made up a whole
 * notch, guarded by a mutex.
 */
#include "Mac/Daemon/actions/QueuedActionInjector.h"

#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"

void QueuedActionInjector::postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) {
  input::QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(output_, virtualKey, flags, keyDown);
}

void QueuedActionInjector::postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) {
  // The helper takes its modifier usages as int, so the bytes are widened first.
  std::vector<int> usages(modifiers.begin(), modifiers.end());
  input::IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(output_, usage, usages,
                                                                                          up ? 1 : 0, 0, 0);
}

void QueuedActionInjector::postAuxKey(std::uint8_t auxKey) { input::IOHIDSystemUtils::postAuxKey(output_, auxKey); }

void QueuedActionInjector::postMouseButton(MouseButton button, bool down) {
  // Left is 0, right is 1, and whatever else the enumeration holds is sent as 2.
  const int number = button == MouseButton::Left ? 0 : button == MouseButton::Right ? 1 : 2;
  input::QBInjector::PostMouseButton(output_, number, down);
}

void QueuedActionInjector::wait(std::chrono::milliseconds delay) { input::QBInjector::PostDelay(output_, delay); }

void QueuedActionInjector::postEvdevKey(std::uint16_t code) {
  output_.key(input::VirtualDevice::Keyboard, code, input::KeyAction::Down);
  output_.key(input::VirtualDevice::Keyboard, code, input::KeyAction::Up);
}

void QueuedActionInjector::postWheel(std::int32_t vertical, std::int32_t horizontal) {
  // Without output nothing is carried over either.
  if (!output_.available()) return;
  // Whole notches carried over between calls, per axis, as a wheel would report them.
  std::lock_guard lock(wheelMutex_);
  // With 120 units to a notch, three calls of 50 bring the rest to 50, 100 and 150: the third
  // reports one notch and keeps 30. Division truncates toward zero, so -150 gives -1 and keeps
  // -30.
  verticalRest_ += vertical;
  horizontalRest_ += horizontal;
  const std::int32_t notchesV = verticalRest_ / 120, notchesH = horizontalRest_ / 120;
  verticalRest_ -= notchesV * 120;
  horizontalRest_ -= notchesH * 120;
  // The unrounded motion goes along even when both notch counts are 0. The lock is still held, so
  // concurrent calls are queued in the order in which their notches were counted.
  output_.scroll(notchesV, notchesH, vertical, horizontal);
}

void QueuedActionInjector::releaseAll() { input::QBInjector::ReleaseAll(output_); }
