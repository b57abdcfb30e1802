#pragma once
// The state of the agent's virtual keyboard and pointer: which keys and buttons are
// down, and why each modifier key is down. Turns key, button, modifier, motion and
// scroll commands into evdev frames for a sink, sending only changes of state (a key
// already down is not pressed again; a key that is up is not released), as the
// kernel's input core would.
//
// A key or button is down while any of its presses is not released yet (counted: two
// devices' controls that hold the same key keep it down until both let go).
//
// A modifier key is down while any of these holds it:
// - a modifier holder (holdModifiers, counted: two holders of Shift keep it down until
//   both let go);
// - the modifier key pressed as a key of its own (counted as other keys are);
// - the chord of a key or button that is down (the flags of a Quartz key event: they
//   go down in a frame before the key and up in a frame after it).
// Not thread-safe: the output queue calls it on its own thread.

#include <linux/input-event-codes.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <map>

#include "Platform/input/EventSink.h"
#include "Platform/input/KeyTables.h"

namespace input {

enum class KeyAction : uint8_t { Up = 0, Down = 1, Repeat = 2 };

class VirtualInput {
 public:
  explicit VirtualInput(EventSink& sink);

  // A key (keyboard) or button (pointer). `chord`: modifier keys held around it.
  void key(VirtualDevice device, uint16_t code, KeyAction action, ModifierSet chord = 0);
  // Modifier holders: a press holds the set's keys, a release lets them go.
  void holdModifiers(ModifierSet modifiers, bool press);
  void motion(int32_t dx, int32_t dy);
  // Wheel clicks (REL_WHEEL, REL_HWHEEL) and their 1/120 parts (the _HI_RES axes).
  void scroll(int32_t wheel, int32_t hwheel, int32_t wheelHiRes, int32_t hwheelHiRes);
  // Every key and button up, then every modifier; the holders are forgotten.
  void releaseAll();

  bool isDown(VirtualDevice device, uint16_t code) const;
  ModifierSet modifiersDown() const { return modifiersDown_; }

 private:
  std::bitset<KEY_CNT>& downSet(VirtualDevice device);
  const std::bitset<KEY_CNT>& downSet(VirtualDevice device) const;
  // The presses of a key or button not released yet.
  uint16_t& presses(VirtualDevice device, uint16_t code);
  ModifierSet neededModifiers() const;
  void syncModifiers();
  void send(VirtualDevice device, uint16_t type, uint16_t code, int32_t value);

  EventSink& sink_;
  std::bitset<KEY_CNT> keyboardDown_;
  std::bitset<KEY_CNT> pointerDown_;
  std::array<uint16_t, KEY_CNT> keyboardPresses_{};
  std::array<uint16_t, KEY_CNT> pointerPresses_{};
  // Chords of keys and buttons that are down, by (device << 16 | code).
  std::map<uint32_t, ModifierSet> chords_;
  std::array<int, kModifierCount> holders_{};
  ModifierSet pressedAsKeys_ = 0;
  ModifierSet modifiersDown_ = 0;
};

}  // namespace input
