#pragma once
// The manifests of one installed application plug-in, read for one device model:
// "defaults.json" (the controls' default tasks), "tools.json" (the plug-in's tasks with
// their agent task ids and parameters) and "info.json" (the plug-in's own parameters).
// "defaults.json" and "tools.json" are parsed once, on first need, and a failed one is
// not tried again; "info.json" is read on its first use and tried again until it is
// read. A manifest that is missing or unreadable reads as empty, and a value of the
// wrong type reads as missing. Task repeats are the plug-in host's manifest values.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class QBFeatureServices;
class QBPluginHost;

class PluginMetadataReader {
 public:
  // The text of a manifest ("defaults.json", "tools.json", "info.json"), none when the
  // plug-in has none or it cannot be read.
  using ManifestSource = std::function<std::optional<std::string>(const std::string& manifestName)>;

  // Manifests from the files `services` (the device object's; it outlives the reader)
  // locate for the model and plug-in; task repeats from `host` (the device object's too).
  PluginMetadataReader(QBFeatureServices& services, QBPluginHost& host, std::uint32_t modelId, std::string pluginGUID);
  // Manifests from another source (none: no manifest); task repeats from `host` (it
  // outlives the reader).
  PluginMetadataReader(std::uint32_t modelId, std::string pluginGUID, ManifestSource source, QBPluginHost& host);

  std::uint32_t modelId() const { return modelId_; }
  const std::string& pluginGUID() const { return guid_; }

  // The agent task id ("mac_id") of the first task of "tools.json" whose name matches
  // `name` as a pattern: "*" stands for any text, "?" for one character, and case and
  // diacritics do not count. 0 when there is none.
  std::int32_t taskIdFromName(const std::string& name);

  // The agent task id of the task named by the control's entry `taskKey` in
  // "defaults.json" (for the thumbwheel, 0xFF01, the entry "thumbwheel" "rotate"; for any
  // other control the first of "control_ids" whose "id" is the control's "0x%x"). 0 unless
  // both "defaults.json" and "tools.json" were read, or when any of it is missing.
  std::int32_t taskIdForControlIdTaskKey(std::uint32_t controlId, const std::string& taskKey);
  // By the keys "default_task" and "default_colvet_task".
  std::int32_t defaultTaskIdForControlId(std::uint32_t controlId);
  std::int32_t defaultColvetTaskIdForControlId(std::uint32_t controlId);

  // "GUID:task name" of every task of "tools.json" with a numeric "mac_id" and a name, by
  // task id; none when "tools.json" is missing.
  std::optional<std::map<std::int32_t, std::string>> taskIdMappings();

  // Whether the task repeats while held: the host's "tools.json" values "delay" and then
  // (only when there was a delay) "repeat" of the task go to `delay` and `repeat`;
  // `found` and the answer tell whether both were there.
  bool pluginTaskHasAutoRepeatOutDelayOutRepeatFound(std::int32_t taskId, std::int32_t* delay, std::int32_t* repeat,
                                                     bool* found);

  // Calls `block` (unless empty) for every task of "tools.json" whose "mac_id" is a
  // number, in order; always true.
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

 private:
  void parseManifestsIfNeeded();
  std::optional<plist::Value> parse(const std::string& manifestName);
  const plist::Array* tasks() const;
  const plist::Dictionary* taskWithMacId(std::int32_t taskId) const;
  const plist::Dictionary* defaults() const;

  std::uint32_t modelId_;
  std::string guid_;
  ManifestSource source_;
  QBPluginHost& host_;
  bool parsed_ = false;
  std::optional<plist::Value> defaults_;
  std::optional<plist::Value> tools_;
  std::optional<plist::Value> info_;
};
