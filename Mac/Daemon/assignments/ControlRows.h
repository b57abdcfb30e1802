#pragma once
// Rows that several classes are written in: a control that names the settings window's
// list; for the special-keys keyboards a key with its default task's name and list, a key
// fixed on its task, a key with one task (with or without task data), the Fn key, the four
// keys of the multi-platform keyboards, and the row of such a keyboard class, which
// neither logs its creation nor counts its instances.

#include <initializer_list>
#include <string>
#include <vector>

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"

namespace assignments::rows {

inline ControlRow listed(std::uint32_t control, std::int32_t task, const char* list) {
  return {.controlId = control, .form = ControlForm::NamedList, .defaultTask = task, .assignmentList = list};
}

inline ControlRow key(std::uint32_t control, const char* taskName, std::int32_t task, const char* list) {
  return {.controlId = control, .form = ControlForm::NamedList, .defaultTask = task, .assignmentList = list,
          .defaultTaskName = taskName};
}

inline ControlRow fixed(std::uint32_t control, std::int32_t task) {
  return {.controlId = control, .form = ControlForm::Bare, .defaultTask = task};
}

inline ControlRow singleTask(std::uint32_t control, std::int32_t task) {
  return {.controlId = control, .form = ControlForm::SingleTask, .defaultTask = task};
}

inline ControlRow singleTaskWithData(std::uint32_t control, std::int32_t task) {
  return {.controlId = control, .form = ControlForm::Fixed, .defaultTask = task};
}

// The Fn key, the same on every keyboard.
inline ControlRow fnKey() { return singleTask(0x34, 129); }

// Home, menu, back and search of the multi-platform keyboards, offering `list`.
inline std::vector<ControlRow> multiPlatformKeys(const char* list) {
  return {key(0xd5, "MultiPlatformAppSwitch", 150, list), key(0xd6, "Launchpad", 179, list),
          key(0xbd, "MultiPlatformBack", 153, list), key(0xd4, "MultiPlatformSearch", 177, list)};
}

// `first`, then `more`.
inline std::vector<ControlRow> withRows(std::vector<ControlRow> first, std::initializer_list<ControlRow> more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

inline PerDeviceClassRow keyboardClass(const char* className, int pseudoId, std::uint32_t modelId,
                                       const DeviceDefaultsTable& defaults) {
  return {.className = className,
          .pseudoId = pseudoId,
          .modelIds = {modelId},
          .connectsOnInit = false,
          .logsCreation = false,
          .countsInstances = false,
          .logsDefaults = false,
          .defaults = &defaults};
}

}  // namespace assignments::rows
