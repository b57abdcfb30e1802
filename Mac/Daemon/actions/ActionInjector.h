#pragma once
// Where actions send their synthetic input: the agent's injector on its virtual keyboard
// and pointer. Every call is queued in order on the injector's output queue; wait() is
// a delay inside that queue, so the caller (the main run loop) never sleeps.
//
// Keys are named the way the tasks name them: a virtual key code of the US layout with
// modifier flags (corrected to the key carrying the same character on the user's layout),
// a HID keyboard usage with modifier usages (taken literally), or a system media key.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class ActionInjector {
 public:
  // Modifier flag masks.
  static constexpr std::uint64_t kShift = 0x20000;
  static constexpr std::uint64_t kControl = 0x40000;
  static constexpr std::uint64_t kOption = 0x80000;
  static constexpr std::uint64_t kCommand = 0x100000;

  enum class MouseButton { Left, Right, Middle };

  virtual ~ActionInjector() = default;

  // One key down or up, the flags' modifier keys held around it, layout corrected.
  virtual void postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) = 0;
  // A HID usage down or up (0: none), modifier usages set before it on a press and
  // cleared before it on a release; not layout corrected.
  virtual void postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) = 0;
  // A system media key pressed and released (0 sound up, 1 sound down, 2 brightness up,
  // 3 brightness down, 7 mute, 16 play/pause, 17 next, 18 previous).
  virtual void postAuxKey(std::uint8_t auxKey) = 0;
  // A mouse button down or up at the pointer.
  virtual void postMouseButton(MouseButton button, bool down) = 0;
  // Delays the events queued after it.
  virtual void wait(std::chrono::milliseconds delay) = 0;
  // A key of the virtual keyboard by its evdev code (KEY_BACK, ...), pressed and released.
  virtual void postEvdevKey(std::uint16_t code) = 0;
  // Wheel motion of the virtual pointer in 1/120 steps of a notch (120: one notch up or
  // to the right); whole notches also move the classic wheel axes.
  virtual void postWheel(std::int32_t vertical, std::int32_t horizontal) = 0;
  // Lets go of every key and button still held on the virtual devices, whoever holds them
  // (a device's leaving lets go of its own only, through its actions' releases).
  virtual void releaseAll() = 0;
};

// Keeps what actions post as text lines, in order (tests).
class RecordingActionInjector final : public ActionInjector {
 public:
  void postKeyboardEvent(std::uint16_t virtualKey, std::uint64_t flags, bool keyDown) override;
  void postHidKey(std::uint8_t usage, const std::vector<std::uint8_t>& modifiers, bool up) override;
  void postAuxKey(std::uint8_t auxKey) override;
  void postMouseButton(MouseButton button, bool down) override;
  void wait(std::chrono::milliseconds delay) override;
  void postEvdevKey(std::uint16_t code) override;
  void postWheel(std::int32_t vertical, std::int32_t horizontal) override;
  void releaseAll() override;

  std::vector<std::string> lines;
};
