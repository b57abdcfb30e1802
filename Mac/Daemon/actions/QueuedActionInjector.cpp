#include "Mac/Daemon/actions/QueuedActionInjector.h"

#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/QBInjector.h"

void QueuedActionInjector::postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) {
  input::QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(virtualKey, flags, keyDown);
}

void QueuedActionInjector::postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) {
  std::vector<int> usages(modifiers.begin(), modifiers.end());
  input::IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(usage, usages, up ? 1 : 0,
                                                                                          0, 0);
}

void QueuedActionInjector::postAuxKey(std::uint8_t auxKey) { input::IOHIDSystemUtils::postAuxKey(auxKey); }

void QueuedActionInjector::postMouseButton(MouseButton button, bool down) {
  const int number = button == MouseButton::Left ? 0 : button == MouseButton::Right ? 1 : 2;
  input::QBInjector::PostMouseButton(number, down);
}

void QueuedActionInjector::wait(std::chrono::milliseconds delay) { input::QBInjector::PostDelay(delay); }

void QueuedActionInjector::postEvdevKey(std::uint16_t code) {
  input::OutputQueue* queue = input::OutputQueue::sharedForPosting();
  if (!queue) return;
  queue->key(input::VirtualDevice::Keyboard, code, input::KeyAction::Down);
  queue->key(input::VirtualDevice::Keyboard, code, input::KeyAction::Up);
}

void QueuedActionInjector::postWheel(std::int32_t vertical, std::int32_t horizontal) {
  input::OutputQueue* queue = input::OutputQueue::sharedForPosting();
  if (!queue) return;
  // Whole notches carried over between calls, per axis, as a wheel would report them.
  std::lock_guard lock(wheelMutex_);
  verticalRest_ += vertical;
  horizontalRest_ += horizontal;
  const std::int32_t notchesV = verticalRest_ / 120, notchesH = horizontalRest_ / 120;
  verticalRest_ -= notchesV * 120;
  horizontalRest_ -= notchesH * 120;
  queue->scroll(notchesV, notchesH, vertical, horizontal);
}

void QueuedActionInjector::releaseAll() { input::QBInjector::ReleaseAll(); }
