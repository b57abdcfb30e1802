#pragma once
// The task parameters an application plug-in's manifests give its application profile:
// zoom steps, pan speed and keystrokes per keyboard language for a mouse's controls; zoom
// factor, keystrokes per direction, ratchet and factor for a thumbwheel. Every call reads
// through one reader and builds new dictionaries; what the manifests lack takes its
// default (factor 1.0, initial delta 0, interval 0), and values of the wrong type count
// as missing.
//
//   mouse(reader)            {"0x26d": zoom in, "0x26e": zoom out, "0x26f": pan} plus
//                            the keystroke records by task key
//   gesturePatch(reader)     the custom gesture set's five directions, each with mouse()
//   profileSettings(...)     the controls' default tasks with mouse() and the gesture
//                            patches, with the stored profile merged in

#include <cstdint>
#include <vector>

#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Platform/plist/Value.h"

namespace assignments {

struct PluginAssignmentData {
  // Keystroke tasks: button keystrokes and thumbwheel up/down keystrokes.
  static constexpr std::int64_t kKeystrokeAssignment = 73;
  static constexpr std::int64_t kUpDownCustomKeyStrokeAssignment = 504;

  // ---- mouse controls ----
  static plist::Dictionary mouse(PluginMetadataReader& reader);
  // Task 621 (zoom in) or 622 (zoom out).
  static plist::Dictionary zoom(PluginMetadataReader& reader, std::int32_t task);
  static plist::Dictionary mouseKeystrokes(PluginMetadataReader& reader);
  static plist::Dictionary gesturePatch(PluginMetadataReader& reader);
  static plist::Dictionary gesturePatchWithData(const plist::Dictionary& data);

  // ---- thumbwheel ----
  static plist::Dictionary thumbwheel(PluginMetadataReader& reader);
  static plist::Dictionary thumbwheelKeystrokes(PluginMetadataReader& reader);
  static plist::Dictionary thumbwheelTasks(PluginMetadataReader& reader);

  // {"controlIDPreferences": each control {"currentAssignment": the manifest's default
  // task, "assignmentData": mouse()}, each gesture-settings control gesturePatch()}, with
  // `stored` merged in: keys only the profile has are added, dictionaries merge the same
  // way, and the plug-in's own numbers, texts and lists stay (a keystroke's modifiers are
  // replaced whole: joined with the profile's they would make another keystroke).
  static plist::Dictionary profileSettings(PluginMetadataReader& reader, const std::vector<std::uint32_t>& controls,
                                           const std::vector<std::uint32_t>& gestureSettingsControls,
                                           const plist::Dictionary& stored);
};

}  // namespace assignments
