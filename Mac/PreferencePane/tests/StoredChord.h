#pragma once
// The keystroke task (73) a device's stored settings give a control: its data, and whether it
// is the chord Ctrl+Shift+K (the key's usage 14 and two modifiers).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane::testing {

// The task's data ("keystroke", "modifiers") when the control holds the keystroke task, else null.
inline const plist::Dictionary* heldKeystroke(const plist::Dictionary& settings, const std::string& control) {
  const plist::Dictionary* controls = settings.getDict("controlIDPreferences");
  const plist::Dictionary* entry = controls ? controls->getDict(control) : nullptr;
  const plist::Dictionary* data = entry ? entry->getDict("assignmentData") : nullptr;
  if (!entry || entry->getInteger("currentAssignment", -1) != 73 || !data) return nullptr;
  return data->getDict("0x49");
}

// Whether the held keystroke has the key `usage` and `modifiers` modifiers.
inline bool holdsKeystroke(const plist::Dictionary& settings, const std::string& control, std::int64_t usage,
                           std::size_t modifiers) {
  const plist::Dictionary* task = heldKeystroke(settings, control);
  const plist::Array* held = task ? task->getArray("modifiers") : nullptr;
  return task && task->getInteger("keystroke", -1) == usage && held && held->size() == modifiers;
}

inline bool holdsCtrlShiftK(const plist::Dictionary& settings, const std::string& control) {
  return holdsKeystroke(settings, control, 14, 2);
}

}  // namespace prefpane::testing
