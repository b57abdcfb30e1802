#pragma once
// Holds modifier keys down on the agent's virtual keyboard until they are let go, so that
// other applications see them held (the modifiers task, zoom-at-cursor).

#include <cstdint>
#include <vector>

class ActionInjector;

class AppleScriptRunner {
 public:
  // Presses (up false) or releases (up true) through the injector each modifier of the list (HID usages, low
  // 8 bits used), in list order. Only the left-hand Control, Shift, Alt and Super keys
  // (224-227) are held this way; other entries are skipped.
  static void PostModifiersPostUp(ActionInjector& injector, const std::vector<std::int64_t>& modifiers, bool up);
};
