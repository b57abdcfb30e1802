/*
 * Turns HID usages and auxiliary key codes into evdev keys and queues them for the virtual
 * keyboard. The short forms call the long ones with translation on, and the modifier form changes
 * the modifiers first, then goes through the single-key form. Nothing is kept between calls; the
 * layout is asked of the queue at each correction.
 */
#include "Platform/input/IOHIDSystemUtils.h"

#include "Platform/input/KeyTables.h"
#include "Platform/input/LayoutCorrection.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"

namespace input {
namespace {

uint16_t evdevKeyOfUsage(OutputQueue& queue, uint8_t usage, bool translate) {
  const uint16_t key = evdevKeyOfHidUsage(usage);
  if (!translate) return key;
  const uint16_t virtualKey = HIDTokVC(usage);
  if (virtualKey == kNoVirtualKey || virtualKey > 0xFF) return key;
  const uint32_t corrected = IOHIDSystemUtils::correctedScanCode(queue, virtualKey);
  // A key the correction leaves alone keeps the direct mapping of its usage; only a changed one is
  // looked up by virtual key.
  return corrected == virtualKey ? key : evdevKeyOfVirtualKey(static_cast<uint16_t>(corrected));
}

KeyAction actionOf(uint8_t up, uint8_t repeat) {
  // Up wins over repeat: with both set the key is released.
  if (up) return KeyAction::Up;
  return repeat ? KeyAction::Repeat : KeyAction::Down;
}

}  // namespace

uint32_t IOHIDSystemUtils::correctedScanCode(OutputQueue& queue, uint32_t virtualKey) {
  return input::correctedScanCode(virtualKey, queue.keyboardLayout().get());
}

bool IOHIDSystemUtils::postAuxKey(OutputQueue& queue, uint8_t auxKey) {
  const uint16_t key = evdevKeyOfAuxKey(auxKey);
  if (key == kNoEvdevKey) {
    log(LogLevel::Warning, "IOHIDSystemUtils", "auxiliary key without a key on this system, not posted");
    return false;
  }
  return queue.key(VirtualDevice::Keyboard, key, KeyAction::Down) &&
         queue.key(VirtualDevice::Keyboard, key, KeyAction::Up);
}

bool IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(OutputQueue& queue, uint8_t usage, uint8_t up, uint8_t repeat) {
  return HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(queue, usage, up, repeat, 1);
}

bool IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(OutputQueue& queue, uint8_t usage,
                                                                              uint8_t up, uint8_t repeat,
                                                                              signed char translate) {
  const uint16_t key = evdevKeyOfUsage(queue, usage, translate != 0);
  // False also stands for a usage that has no key, not only for an output that is missing.
  if (key == kNoEvdevKey) return false;
  return queue.key(VirtualDevice::Keyboard, key, actionOf(up, repeat));
}

bool IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(OutputQueue& queue, uint8_t usage,
                                                          std::span<const int> modifiers, uint8_t up,
                                                          uint8_t repeat) {
  return HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(queue, usage, modifiers, up, repeat, 1);
}

bool IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(
    OutputQueue& queue, uint8_t usage, std::span<const int> modifiers, uint8_t up, uint8_t repeat,
    signed char translate) {
  // Stays true when usage is 0 and no modifier is named, though nothing is posted then.
  bool queued = true;
  const ModifierSet held = modifiersOfUsages(modifiers);
  if (held != 0) queued = queue.holdModifiers(held, up == 0);
  if (usage != 0) {
    // The call stands before `&& queued` so that the key is still posted when the modifiers were
    // refused; the other way round it would be skipped.
    queued = HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(queue, usage, up, repeat, translate) && queued;
  }
  return queued;
}

// The qualified name reaches the free function; without it the member would call itself without
// end.
int IOHIDSystemUtils::HIDTokVC(uint8_t usage) { return input::HIDTokVC(usage); }

}  // namespace input
