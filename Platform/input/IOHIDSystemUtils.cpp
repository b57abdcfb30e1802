#include "Platform/input/IOHIDSystemUtils.h"

#include "Platform/input/KeyTables.h"
#include "Platform/input/LayoutCorrection.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"

namespace input {
namespace {

OutputQueue* output() { return OutputQueue::sharedForPosting(); }

uint16_t evdevKeyOfUsage(uint8_t usage, bool translate) {
  const uint16_t key = evdevKeyOfHidUsage(usage);
  if (!translate) return key;
  const uint16_t virtualKey = HIDTokVC(usage);
  if (virtualKey == kNoVirtualKey || virtualKey > 0xFF) return key;
  const uint32_t corrected = IOHIDSystemUtils::correctedScanCode(virtualKey);
  return corrected == virtualKey ? key : evdevKeyOfVirtualKey(static_cast<uint16_t>(corrected));
}

KeyAction actionOf(uint8_t up, uint8_t repeat) {
  if (up) return KeyAction::Up;
  return repeat ? KeyAction::Repeat : KeyAction::Down;
}

}  // namespace

uint32_t IOHIDSystemUtils::correctedScanCode(uint32_t virtualKey) {
  OutputQueue* queue = OutputQueue::shared();
  return input::correctedScanCode(virtualKey, queue ? queue->keyboardLayout().get() : nullptr);
}

bool IOHIDSystemUtils::postAuxKey(uint8_t auxKey) {
  OutputQueue* queue = output();
  if (!queue) return false;
  const uint16_t key = evdevKeyOfAuxKey(auxKey);
  if (key == kNoEvdevKey) {
    log(LogLevel::Warning, "IOHIDSystemUtils", "auxiliary key without a key on this system, not posted");
    return false;
  }
  return queue->key(VirtualDevice::Keyboard, key, KeyAction::Down) &&
         queue->key(VirtualDevice::Keyboard, key, KeyAction::Up);
}

bool IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeat(uint8_t usage, uint8_t up, uint8_t repeat) {
  return HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(usage, up, repeat, 1);
}

bool IOHIDSystemUtils::HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(uint8_t usage, uint8_t up,
                                                                              uint8_t repeat,
                                                                              signed char translate) {
  OutputQueue* queue = output();
  if (!queue) return false;
  const uint16_t key = evdevKeyOfUsage(usage, translate != 0);
  if (key == kNoEvdevKey) return false;
  return queue->key(VirtualDevice::Keyboard, key, actionOf(up, repeat));
}

bool IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeat(uint8_t usage, std::span<const int> modifiers,
                                                          uint8_t up, uint8_t repeat) {
  return HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(usage, modifiers, up, repeat, 1);
}

bool IOHIDSystemUtils::HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(
    uint8_t usage, std::span<const int> modifiers, uint8_t up, uint8_t repeat, signed char translate) {
  OutputQueue* queue = output();
  if (!queue) return false;
  bool queued = true;
  const ModifierSet held = modifiersOfUsages(modifiers);
  if (held != 0) queued = queue->holdModifiers(held, up == 0);
  if (usage != 0) {
    queued = HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(usage, up, repeat, translate) && queued;
  }
  return queued;
}

int IOHIDSystemUtils::HIDTokVC(uint8_t usage) { return input::HIDTokVC(usage); }

}  // namespace input
