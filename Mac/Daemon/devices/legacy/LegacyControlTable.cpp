#include "Mac/Daemon/devices/legacy/LegacyControlTable.h"

#include <algorithm>
#include <cstdio>

#include "Mac/Common/DeviceInfo/QBDeviceInfoManager.h"
#include "Platform/plist/PropertyList.h"

plist::Data QBControlIdEntry::encode() const {
  const plist::Value archive = plist::Value::dict({{"index", static_cast<std::int64_t>(index)},
                                                   {"ctrlid", static_cast<std::uint64_t>(ctrlId)},
                                                   {"taskid", static_cast<std::uint64_t>(taskId)},
                                                   {"flags", static_cast<std::uint64_t>(flags)}});
  auto bytes = plist::writeBinary(archive);
  return bytes ? bytes.value() : plist::Data{};
}

std::optional<QBControlIdEntry> QBControlIdEntry::decode(const plist::Data& item) {
  auto value = plist::read(std::span<const std::uint8_t>(item.data(), item.size()));
  if (!value || !value.value().isDict()) return std::nullopt;
  const plist::Dictionary& d = *value.value().asDict();
  for (const char* key : {"index", "ctrlid", "taskid", "flags"}) {
    const plist::Value* v = d.get(key);
    if (!v || !(v->isInteger())) return std::nullopt;
  }
  QBControlIdEntry entry;
  entry.index = static_cast<std::int32_t>(d.getInteger("index"));
  entry.ctrlId = static_cast<std::uint32_t>(d.getInteger("ctrlid"));
  entry.taskId = static_cast<std::uint32_t>(d.getInteger("taskid"));
  entry.flags = static_cast<std::uint32_t>(d.getInteger("flags"));
  return entry;
}

void QBHIDCtrlTask::onCtrlEventStatusTimestamp(LegacyHIDDevice& device, std::uint32_t status,
                                               std::uint64_t timestamp) {
  std::lock_guard lock(lock_);
  mStatus = status;
  mTimestamp = timestamp;
  mEventSource = 1;
  onUpdate(device);
}

QBSpecialKeyMseButtons::QBSpecialKeyMseButtons(QBDeviceInfoManager& store) : store_(&store) {}

QBDeviceInfoManager& QBSpecialKeyMseButtons::store() const { return *store_; }

std::string QBSpecialKeyMseButtons::getCtrlIdKey(std::uint32_t ctrlId) {
  char key[16];
  std::snprintf(key, sizeof key, "%04x", ctrlId & 0xFFFF);
  return key;
}

std::string QBSpecialKeyMseButtons::getTaskIdKey(std::uint32_t taskId) {
  char key[24];
  std::snprintf(key, sizeof key, "ctrl_task_%04x", taskId & 0xFFFF);
  return key;
}

std::string QBSpecialKeyMseButtons::getDbKeyAddress(std::uint32_t productId, const std::string& address) {
  std::string compact = address;
  compact.erase(std::remove(compact.begin(), compact.end(), '-'), compact.end());
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "CTRLID_%04x_", productId);
  return prefix + compact;
}

std::string QBSpecialKeyMseButtons::getDbKey(const LegacyHIDDevice& device) {
  return getDbKeyAddress(device.productID(), device.deviceAddress());
}

void QBSpecialKeyMseButtons::removeFromPersistantStorageAid(std::uint32_t productId, const std::string& address,
                                                           QBDeviceInfoManager& store) {
  store.setValueByKeyFromDeviceInfo(getDbKeyAddress(productId, address), std::nullopt);
}

bool QBSpecialKeyMseButtons::addCtrlIdCtrlIdTaskIdFlags(std::int32_t index, std::uint32_t ctrlId, std::uint32_t taskId,
                                                       std::uint32_t flags) {
  std::lock_guard lock(lock_);
  return table_.emplace(getCtrlIdKey(ctrlId), QBControlIdEntry{index, ctrlId, taskId, flags, false}).second;
}

bool QBSpecialKeyMseButtons::removeCtrlId(std::uint32_t ctrlId) {
  std::lock_guard lock(lock_);
  return table_.erase(getCtrlIdKey(ctrlId)) > 0;
}

std::optional<QBControlIdEntry> QBSpecialKeyMseButtons::getCtrlIdInfo(std::uint32_t ctrlId) const {
  std::lock_guard lock(lock_);
  auto it = table_.find(getCtrlIdKey(ctrlId));
  if (it == table_.end()) return std::nullopt;
  return it->second;
}

void QBSpecialKeyMseButtons::setEnable(std::uint32_t ctrlId, bool enable) {
  std::lock_guard lock(lock_);
  auto it = table_.find(getCtrlIdKey(ctrlId));
  if (it != table_.end()) it->second.enable = enable;
}

std::vector<QBControlIdEntry> QBSpecialKeyMseButtons::getSupportedCtrlIds() const {
  std::lock_guard lock(lock_);
  std::vector<QBControlIdEntry> entries;
  for (const auto& [key, entry] : table_) entries.push_back(entry);
  return entries;
}

bool QBSpecialKeyMseButtons::dispatchCtrlIdCtrlIdStatusTimestamp(LegacyHIDDevice& device, std::uint32_t ctrlId,
                                                                 std::uint32_t status, std::uint64_t timestamp) {
  std::uint32_t taskId;
  {
    std::lock_guard lock(lock_);
    auto it = table_.find(getCtrlIdKey(ctrlId));
    if (it == table_.end()) return false;
    taskId = it->second.taskId;
  }
  QBHIDCtrlTask* task = device.hidGetTask(getTaskIdKey(taskId));
  if (!task) return false;
  task->onCtrlEventStatusTimestamp(device, status, timestamp);
  return true;
}

bool QBSpecialKeyMseButtons::loadTable(const LegacyHIDDevice& device) {
  const auto stored = store().getValueByKeyFromDeviceInfo(getDbKey(device));
  const plist::Array* items = stored ? stored->asArray() : nullptr;
  if (!items || items->empty()) return false;
  std::lock_guard lock(lock_);
  table_.clear();
  for (const plist::Value& item : *items) {
    const plist::Data* data = item.asData();
    auto entry = data ? QBControlIdEntry::decode(*data) : std::nullopt;
    if (entry) table_[getCtrlIdKey(entry->ctrlId)] = *entry;
  }
  return !table_.empty();
}

bool QBSpecialKeyMseButtons::storeTable(const LegacyHIDDevice& device) {
  plist::Array items;
  {
    std::lock_guard lock(lock_);
    for (const auto& [key, entry] : table_) items.emplace_back(entry.encode());
  }
  if (items.empty()) return false;
  store().setValueByKeyFromDeviceInfo(getDbKey(device), plist::Value(std::move(items)));
  return true;
}
