#pragma once
// Whether a device's stored settings give a control the keystroke task (73) with the chord
// Ctrl+Shift+K: the key's usage 14 and two modifiers.

#include <string>

#include "Platform/plist/Value.h"

namespace prefpane::testing {

inline bool holdsCtrlShiftK(const plist::Dictionary& settings, const std::string& control) {
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  const plist::Dictionary* entry = controls ? controls->getDict(control) : nullptr;
  const plist::Dictionary* data = entry ? entry->getDict("assignmentData") : nullptr;
  const plist::Dictionary* task = data ? data->getDict("0x49") : nullptr;
  const plist::Array* modifiers = task ? task->getArray("modifiers") : nullptr;
  return entry && entry->getInteger("currentAssignment", -1) == 73 && task && task->getInteger("keystroke", -1) == 14 &&
         modifiers && modifiers->size() == 2;
}

}  // namespace prefpane::testing
