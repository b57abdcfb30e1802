#pragma once
// The tasks that the plug-in of an application profile offers for one control of a device
// model, read from the plug-in's manifests: "defaults.json" names the control's task
// categories and their task names ("control_ids", or "thumbwheel" -> "rotate" for the
// thumb wheel's rotation 0xFF01), "tools.json" gives each task name its id ("mac_id").
// Each becomes a task entry of the plug-in's category, placed above the device's own
// categories when merged, with the plug-in's text for it.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class PaneResources;
class PluginFiles;
class PluginLocalizedStringReader;

class PluginAssignmentsReader {
 public:
  static constexpr std::uint32_t kThumbwheelRotation = 0xFF01;

  // The manifests and texts are found in `files`, which outlive the reader.
  // The tasks' texts are read with `texts`, the categories' names from the window's
  // `resources`.
  PluginAssignmentsReader(std::uint32_t modelId, std::uint32_t controlId, std::string currentProfilePath,
                          PluginFiles& files, PluginLocalizedStringReader& texts, const PaneResources& resources);

  // The entries in manifest order; nullopt without a plug-in or when its manifests do not
  // describe the control.
  std::optional<plist::Array> arrayAssignments() const;
  // The first task record of the tools manifest whose "name" matches (ignoring case and
  // diacritics; "*" and "?" are wildcards); null when none does.
  static const plist::Dictionary* taskInfoFromNameWithDictionary(const std::string& name, const plist::Value& tools);
  // The control record of a defaults manifest for a control, or null.
  static const plist::Dictionary* controlRecord(const plist::Value& defaults, std::uint32_t controlId);

  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t controlId() const { return controlId_; }
  const std::string& profilePath() const { return profilePath_; }

 private:
  std::uint32_t modelId_;
  std::uint32_t controlId_;
  std::string profilePath_;
  PluginFiles& files_;
  PluginLocalizedStringReader& texts_;
  const PaneResources& resources_;
};

}  // namespace prefpane
