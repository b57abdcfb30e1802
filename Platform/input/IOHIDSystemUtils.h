#pragma once
// Keys named by HID usage, media (auxiliary) keys and layout correction, posted through
// the output queue the caller hands in.
//
// A call returns true when its events were queued, false when there is no output (the
// queue's sink is unavailable); nothing is posted then.

#include <cstdint>
#include <span>

namespace input {

class OutputQueue;

class IOHIDSystemUtils {
 public:
  // The virtual key (US layout) of the key typing the same character on the current
  // layout (the queue's keyboard layout); unchanged outside the correction table.
  static uint32_t correctedScanCode(OutputQueue& queue, uint32_t virtualKey);

  // A press and a release of an auxiliary key: 0 volume up, 1 volume down, 2 brightness
  // up, 3 brightness down, 7 mute, 16 play/pause, 17 next, 18 previous.
  static bool postAuxKey(OutputQueue& queue, uint8_t auxKey);

  // One key down (up 0) or up (up non-zero) by HID keyboard usage; repeat non-zero posts
  // a repeat of a key that is down. With translation (the default) letters, digits and
  // punctuation follow the layout; without, the usage's own key is posted.
  static bool HIDPostHIDKeyPostUpRepeat(OutputQueue& queue, uint8_t usage, uint8_t up, uint8_t repeat);
  static bool HIDPostHIDKeyPostUpRepeatTranslateKeyAccordingToLayout(OutputQueue& queue, uint8_t usage, uint8_t up,
                                                                     uint8_t repeat, signed char translate);

  // The same with modifier keys named by their HID usages (224-231; others are
  // ignored): a press holds the modifiers before the key goes down, a release lets them
  // go before the key goes up. Usage 0 changes only the modifiers.
  static bool HIDPostHIDKeyModifiersPostUpRepeat(OutputQueue& queue, uint8_t usage, std::span<const int> modifiers,
                                                 uint8_t up, uint8_t repeat);
  static bool HIDPostHIDKeyModifiersPostUpRepeatTranslateKeyAccordingToLayout(
      OutputQueue& queue, uint8_t usage, std::span<const int> modifiers, uint8_t up, uint8_t repeat,
      signed char translate);

  // The macOS virtual key of a HID keyboard usage, 0xFFFF for none.
  static int HIDTokVC(uint8_t usage);
};

}  // namespace input
