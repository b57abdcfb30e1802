#pragma once
// The manifests of one installed application plug-in, read for one device model:
// "defaults.json" (the controls' default tasks), "tools.json" (the plug-in's tasks with
// their agent task ids and parameters) and "info.json" (the plug-in's own parameters).
// Manifests are parsed once, on first need; a manifest that is missing or unreadable
// reads as empty, and a value of the wrong type reads as missing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class PluginMetadataReader {
 public:
  // The text of a manifest ("defaults.json", "tools.json", "info.json"), none when the
  // plug-in has none or it cannot be read.
  using ManifestSource = std::function<std::optional<std::string>(const std::string& manifestName)>;

  // Manifests from the files the agent locates for the model and plug-in.
  PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID);
  // Manifests from another source (tests, benchmarks, fuzzing).
  PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, ManifestSource source);

  std::uint32_t modelId() const { return modelId_; }
  const std::string& pluginGUID() const { return guid_; }

  // The agent task id of the control's "default_task" in "defaults.json" (for the
  // thumbwheel, 0xFF01, the one of "thumbwheel" "rotate"), found by name among the tasks of
  // "tools.json"; names compare without regard to case or diacritics. 0 when any of it is
  // missing.
  std::int32_t defaultTaskIdForControlId(std::uint32_t controlId);

  // Calls `block` for every task of "tools.json" whose "mac_id" is a number, in order.
  bool enumerateMacTasksWithBlock(const std::function<void(const plist::Dictionary& task)>& block);

  // The integer "value" of the parameter `name` of the task whose "mac_id" is `taskId`;
  // `found` tells whether there was one (0 when not).
  std::int64_t getIntMacParamForTaskWithNameFound(std::int32_t taskId, const std::string& name, bool* found);

  // The "value" of the first parameter `name` of "info.json" "info" "mac_params"; `found`
  // tells whether there was one (the empty text when not).
  std::string getStringMacParamWithNameFound(const std::string& name, bool* found);

  // The number of a manifest value: an integer, a boolean, or a finite real within range
  // (truncated); none otherwise.
  static std::optional<std::int64_t> numberOf(const plist::Value* value);
  // Text compared without regard to case or diacritics.
  static bool namesMatch(const std::string& a, const std::string& b);

 private:
  void parseManifestsIfNeeded();
  std::optional<plist::Value> parse(const std::string& manifestName);
  const plist::Array* tasks() const;
  const plist::Dictionary* taskWithMacId(std::int32_t taskId) const;

  std::uint32_t modelId_;
  std::string guid_;
  ManifestSource source_;
  bool parsed_ = false;
  bool infoParsed_ = false;
  std::optional<plist::Value> defaults_;
  std::optional<plist::Value> tools_;
  std::optional<plist::Value> info_;
};
