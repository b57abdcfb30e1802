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

// Brightness down and up, offering `list`.
inline std::vector<ControlRow> brightnessKeys(const char* list) {
  return {key(0xc7, "BrightnessDown", 111, list), key(0xc8, "BrightnessUp", 112, list)};
}

// Mute, volume down and volume up, offering `list`.
inline std::vector<ControlRow> volumeKeys(const char* list) {
  return {key(0xe7, "Mute", 3, list), key(0xe8, "VolumeDown", 2, list), key(0xe9, "VolumeUp", 1, list)};
}

// Previous, play/pause and next, then the volume keys, offering `list`.
inline std::vector<ControlRow> mediaKeys(const char* list) {
  std::vector<ControlRow> keys{key(0xe4, "PreviousSong", 6, list), key(0xe5, "PlayPause", 4, list),
                               key(0xe6, "NextSong", 5, list)};
  for (auto& volume : volumeKeys(list)) keys.push_back(std::move(volume));
  return keys;
}

// The language and screen-capture keys with their tasks alone, the Fn key, and the Fn
// brightness keys fixed on their tasks.
inline std::vector<ControlRow> languageCaptureAndFnBrightnessKeys() {
  return {fixed(0xbe, 154), fixed(0xbf, 155), fnKey(), singleTaskWithData(0xc1, 112), singleTaskWithData(0xc0, 111)};
}

// The groups of rows one after the other.
inline std::vector<ControlRow> rowsOf(std::initializer_list<std::vector<ControlRow>> groups) {
  std::vector<ControlRow> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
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
