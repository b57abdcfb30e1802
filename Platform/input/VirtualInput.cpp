/*
 * Tracks which keys and buttons are held and writes the resulting changes to the sink. A modifier
 * can be wanted by three sources: a press of its own key, the chord of a held key, or a counted
 * hold. Callers change a source and then call syncModifiers(), which compares the union with what
 * is down and sends just the difference. Ordinary keys and buttons are sent directly, once per
 * first press and last release.
 */
#include "Platform/input/VirtualInput.h"

#include <vector>

namespace input {
namespace {

uint32_t chordKey(VirtualDevice device, uint16_t code) {
  // The device sits above the 16 bits of the code, so equal codes on the two devices get separate
  // chord entries.
  return static_cast<uint32_t>(device) << 16 | code;
}

}  // namespace

VirtualInput::VirtualInput(EventSink& sink) : sink_(sink) {}

std::bitset<KEY_CNT>& VirtualInput::downSet(VirtualDevice device) {
  return device == VirtualDevice::Keyboard ? keyboardDown_ : pointerDown_;
}

const std::bitset<KEY_CNT>& VirtualInput::downSet(VirtualDevice device) const {
  return device == VirtualDevice::Keyboard ? keyboardDown_ : pointerDown_;
}

uint16_t& VirtualInput::presses(VirtualDevice device, uint16_t code) {
  // Indexes without a check; key() has already turned away codes from KEY_CNT up.
  return (device == VirtualDevice::Keyboard ? keyboardPresses_ : pointerPresses_)[code];
}

bool VirtualInput::isDown(VirtualDevice device, uint16_t code) const {
  return code < KEY_CNT && downSet(device).test(code);
}

void VirtualInput::send(VirtualDevice device, uint16_t type, uint16_t code, int32_t value) {
  const InputEvent event{type, code, value};
  sink_.writeFrame(device, std::span<const InputEvent>(&event, 1));
}

ModifierSet VirtualInput::neededModifiers() const {
  ModifierSet needed = pressedAsKeys_;
  for (int bit = 0; bit < kModifierCount; ++bit) {
    if (holders_[bit] > 0) needed |= static_cast<ModifierSet>(1u << bit);
  }
  // Each held key keeps its own chord: with two keys held under shift, releasing one leaves shift
  // needed by the other.
  for (const auto& [key, chord] : chords_) needed |= chord;
  return needed;
}

void VirtualInput::syncModifiers() {
  const ModifierSet needed = neededModifiers();
  if (needed == modifiersDown_) return;
  std::vector<InputEvent> frame;
  for (int bit = 0; bit < kModifierCount; ++bit) {
    const ModifierSet mask = static_cast<ModifierSet>(1u << bit);
    // The differing bits are the ones to send: needed 0101 against down 0011 gives 0110, so bit 1
    // goes up and bit 2 goes down, in one frame.
    if ((needed ^ modifiersDown_) & mask) {
      const uint16_t code = evdevKeyOfModifier(bit);
      const bool down = needed & mask;
      // Keeps isDown() right for modifiers, whichever source holds them.
      keyboardDown_.set(code, down);
      frame.push_back(InputEvent{EV_KEY, code, down ? 1 : 0});
    }
  }
  modifiersDown_ = needed;
  sink_.writeFrame(VirtualDevice::Keyboard, frame);
}

void VirtualInput::key(VirtualDevice device, uint16_t code, KeyAction action, ModifierSet chord) {
  if (code == 0 || code >= KEY_CNT) return;
  const ModifierSet asModifier =
      device == VirtualDevice::Keyboard ? modifierOfEvdevKey(code) : ModifierSet{0};
  auto& down = downSet(device);
  uint16_t& pressed = presses(device, code);
  // A press of a key already pressed only counts (the key stays down until its last
  // release); so does a release of one pressed more than once.
  if (action == KeyAction::Down && pressed++ > 0) return;
  // Testing for zero first keeps the unsigned count from wrapping. It also drops a release that
  // comes after releaseAll() has cleared the counts.
  if (action == KeyAction::Up && (pressed == 0 || --pressed > 0)) return;

  if (asModifier) {
    // A modifier key as a key of its own: down while pressed, whatever else holds it.
    switch (action) {
      case KeyAction::Down:
        pressedAsKeys_ |= asModifier;
        chords_[chordKey(device, code)] = chord;
        syncModifiers();
        return;
      case KeyAction::Repeat:
        if (down.test(code)) send(device, EV_KEY, code, 2);
        return;
      case KeyAction::Up:
        pressedAsKeys_ &= static_cast<ModifierSet>(~asModifier);
        chords_.erase(chordKey(device, code));
        syncModifiers();
        return;
    }
    return;
  }

  switch (action) {
    case KeyAction::Down:
      chords_[chordKey(device, code)] = chord;
      // The chord's modifiers must be down before the key, or the key would arrive without them. A
      // key with a control chord gives control 1, key 1, and on release key 0, control 0.
      syncModifiers();
      down.set(code);
      send(device, EV_KEY, code, 1);
      return;
    case KeyAction::Repeat:
      if (down.test(code)) send(device, EV_KEY, code, 2);
      return;
    case KeyAction::Up:
      down.reset(code);
      send(device, EV_KEY, code, 0);
      // Erased only after the key is up, so the modifiers outlast it.
      chords_.erase(chordKey(device, code));
      syncModifiers();
      return;
  }
}

void VirtualInput::holdModifiers(ModifierSet modifiers, bool press) {
  for (int bit = 0; bit < kModifierCount; ++bit) {
    if (!(modifiers & (1u << bit))) continue;
    if (press) {
      ++holders_[bit];
    } else if (holders_[bit] > 0) {
      // Holds are counted and stop at zero: two holds need two releases, and a surplus release
      // does not cancel a later hold.
      --holders_[bit];
    }
  }
  syncModifiers();
}

void VirtualInput::motion(int32_t dx, int32_t dy) {
  std::vector<InputEvent> frame;
  // A zero axis is left out; with both zero the frame is empty, which the recording sink and the
  // uinput writer ignore.
  if (dx != 0) frame.push_back(InputEvent{EV_REL, REL_X, dx});
  if (dy != 0) frame.push_back(InputEvent{EV_REL, REL_Y, dy});
  sink_.writeFrame(VirtualDevice::Pointer, frame);
}

void VirtualInput::scroll(int32_t wheel, int32_t hwheel, int32_t wheelHiRes, int32_t hwheelHiRes) {
  std::vector<InputEvent> frame;
  if (wheel != 0) frame.push_back(InputEvent{EV_REL, REL_WHEEL, wheel});
  if (wheelHiRes != 0) frame.push_back(InputEvent{EV_REL, REL_WHEEL_HI_RES, wheelHiRes});
  if (hwheel != 0) frame.push_back(InputEvent{EV_REL, REL_HWHEEL, hwheel});
  if (hwheelHiRes != 0) frame.push_back(InputEvent{EV_REL, REL_HWHEEL_HI_RES, hwheelHiRes});
  sink_.writeFrame(VirtualDevice::Pointer, frame);
}

void VirtualInput::releaseAll() {
  for (VirtualDevice device : {VirtualDevice::Keyboard, VirtualDevice::Pointer}) {
    auto& down = downSet(device);
    std::vector<InputEvent> frame;
    for (uint16_t code = 1; code < KEY_CNT; ++code) {
      if (!down.test(code)) continue;
      // Modifiers are left to syncModifiers() below. It works from modifiersDown_, so releasing
      // them here too would send each release twice.
      if (device == VirtualDevice::Keyboard && modifierOfEvdevKey(code)) continue;
      down.reset(code);
      frame.push_back(InputEvent{EV_KEY, code, 0});
    }
    sink_.writeFrame(device, frame);
  }
  chords_.clear();
  keyboardPresses_.fill(0);
  pointerPresses_.fill(0);
  holders_.fill(0);
  pressedAsKeys_ = 0;
  // With every source cleared nothing is needed, so this lifts the modifiers still down, after the
  // ordinary keys and buttons.
  syncModifiers();
}

}  // namespace input
