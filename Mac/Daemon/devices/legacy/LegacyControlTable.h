#pragma once
// The control table of a legacy special-keys device (feature 0x1B00, served through the
// filter driver): per control its index in the device's list, its control id, the legacy
// task id the device assigns and its capability flags. Kept per device in the agent's
// device-information store (so a reconnecting device need not be asked again), and used to
// route the device's control events to the legacy HID task of each control's task id.
// Every table operation holds the table's lock; a dispatch calls the task without it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"

class QBDeviceInfoManager;

// One row. `enable` (the control's reporting is on) is not archived.
struct QBControlIdEntry {
  std::int32_t index = 0;
  std::uint32_t ctrlId = 0;
  std::uint32_t taskId = 0;
  std::uint32_t flags = 0;
  bool enable = false;

  // Keyed archive: "index" (signed), "ctrlid", "taskid", "flags" (unsigned).
  plist::Data encode() const;
  // nullopt for an item that is not such an archive.
  static std::optional<QBControlIdEntry> decode(const plist::Data& item);
  bool operator==(const QBControlIdEntry&) const = default;
};

class QBHIDCtrlTask;

// What the table needs of its legacy device.
class LegacyHIDDevice {
 public:
  virtual ~LegacyHIDDevice() = default;
  virtual std::uint32_t productID() const = 0;
  // The Bluetooth address with "-" separators.
  virtual std::string deviceAddress() const = 0;
  // The legacy HID task registered under a name, or null.
  virtual QBHIDCtrlTask* hidGetTask(const std::string& name) = 0;
};

// The base of the legacy HID tasks that take control events.
class QBHIDCtrlTask {
 public:
  virtual ~QBHIDCtrlTask() = default;
  // Records the event (source 1, a control event) under the task's lock and updates.
  void onCtrlEventStatusTimestamp(LegacyHIDDevice& device, std::uint32_t status, std::uint64_t timestamp);
  virtual void onUpdate(LegacyHIDDevice& device) = 0;

 protected:
  std::mutex lock_;
  std::uint32_t mStatus = 0;
  std::uint64_t mTimestamp = 0;
  int mEventSource = 0;
};

class QBSpecialKeyMseButtons {
 public:
  // The table keeps its entries in the store it is handed.
  explicit QBSpecialKeyMseButtons(QBDeviceInfoManager& store);

  static std::string getCtrlIdKey(std::uint32_t ctrlId);
  static std::string getTaskIdKey(std::uint32_t taskId);
  static std::string getDbKey(const LegacyHIDDevice& device);
  static std::string getDbKeyAddress(std::uint32_t productId, const std::string& address);
  static void removeFromPersistantStorageAid(std::uint32_t productId, const std::string& address,
                                             QBDeviceInfoManager& store);

  bool addCtrlIdCtrlIdTaskIdFlags(std::int32_t index, std::uint32_t ctrlId, std::uint32_t taskId, std::uint32_t flags);
  bool removeCtrlId(std::uint32_t ctrlId);
  std::optional<QBControlIdEntry> getCtrlIdInfo(std::uint32_t ctrlId) const;
  void setEnable(std::uint32_t ctrlId, bool enable);
  std::vector<QBControlIdEntry> getSupportedCtrlIds() const;
  bool dispatchCtrlIdCtrlIdStatusTimestamp(LegacyHIDDevice& device, std::uint32_t ctrlId, std::uint32_t status,
                                           std::uint64_t timestamp);
  bool loadTable(const LegacyHIDDevice& device);
  bool storeTable(const LegacyHIDDevice& device);

 private:
  QBDeviceInfoManager& store() const;

  QBDeviceInfoManager* store_;
  mutable std::mutex lock_;
  std::map<std::string, QBControlIdEntry> table_;
};
