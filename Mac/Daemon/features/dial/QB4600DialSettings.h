#pragma once
// The settings of a keyboard dial for the device itself or for one application plug-in,
// built from the plug-in's two manifests: for each dial action ("rotate", "press",
// "pressandrotate") the tasks it offers (default, recommended, last), the task ids
// (built-in ids below 30000 from the tools manifest, plug-in ids counted from 30000 for the
// device's own settings and from 30500 for a plug-in), the built-in tasks' default
// assignment data and the task mappings. Manifest values of a wrong type count as missing.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class QB4600DialSettings {
 public:
  static constexpr const char* kDaemonGlobalPluginGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";
  static constexpr const char* kLightroomPluginGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
  static constexpr std::array<const char*, 3> kDialActions{"rotate", "press", "pressandrotate"};
  static constexpr int kFirstGlobalPluginTaskId = 30000;
  static constexpr int kFirstPluginTaskId = 30500;
  static constexpr int kZoomTaskId = 0x130;
  static constexpr double kZoomMultiplicationFactor = 4.0;

  // The default assignment data of a built-in task, none when it has none.
  using AssignmentDataLookup = std::function<std::optional<plist::Dictionary>(int taskId)>;
  // The Lightroom plug-in's customised tools manifest, read once and removed; none without one.
  using CustomizationLookup = std::function<std::optional<plist::Value>()>;

  // "0x%02x": 0x130, 0x7530, 0x05.
  static std::string taskIdText(int taskId);

  // {"0x4600": {"taskMappings": ..., "events": {action: {"currentAssignment", "assignments",
  // "assignmentData"}}}}. Missing manifests give actions without a current assignment.
  static plist::Dictionary settingsForPlugin(const std::string& guid, const std::optional<plist::Value>& defaults,
                                             const std::optional<plist::Value>& tools,
                                             const AssignmentDataLookup& assignmentData,
                                             const CustomizationLookup& customization = {});
};
