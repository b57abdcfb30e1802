#pragma once
// The one builder of a per-device class's property lists: the default settings of a
// table, its gesture-settings entries, its removed key paths and the task-type map the
// class publishes. Task offers and task data come from the special-keys tables; every
// call builds new values.

#include <cstdint>

#include "Mac/Daemon/assignments/DeviceDefaultsTable.h"
#include "Platform/plist/Value.h"

class QBDravikDevice;

namespace assignments {

class DeviceDefaultsBuilder {
 public:
  explicit DeviceDefaultsBuilder(QBDravikDevice* device) : device_(device) {}

  plist::Dictionary defaultSettings(const DeviceDefaultsTable& table) const;
  plist::Value controlEntry(const ControlRow& row) const;
  plist::Value gestureSettingsEntry(const GestureSettingsRow& row) const;
  plist::Dictionary fnGroup(const std::vector<FnRow>& rows) const;

  static plist::Value taskListEntry(const ControlRow& row);
  static plist::Array removedSettings(const Corrections& corrections);
  static plist::Value taskTypeMap(const TaskTypeChanges& changes);

 private:
  QBDravikDevice* device_;
};

}  // namespace assignments
