#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "ControllerClassesFactory";
}

void ControllerClassesFactory::registerViewControllerForPid(const ControllerClass& pageClass, std::uint32_t pid) {
  paneLog(kTag, 3, "ControllerClassesFactory - adding class %s for pid 0x%08x", pageClass.name(), pid);
  for (Entry& entry : entries_)
    if (entry.pid == pid) {
      entry.pageClass = &pageClass;
      return;
    }
  entries_.push_back({pid, &pageClass});
}

const ControllerClass* ControllerClassesFactory::classForPid(std::uint32_t pid) const {
  for (const Entry& entry : entries_)
    if (entry.pageClass->supportsPid(pid)) return entry.pageClass;
  return nullptr;
}

const ControllerClass* ControllerClassesFactory::classForPidWithDeviceType(std::uint32_t pid,
                                                                           std::int32_t deviceType) const {
  const ControllerClass* choice = nullptr;
  std::int64_t chosenPriority = -1;
  for (const Entry& entry : entries_) {
    if (!entry.pageClass->supportsPid(pid) || !entry.pageClass->supportsType(deviceType)) continue;
    const std::int64_t priority = entry.pageClass->matchingPriority();
    if (!choice || priority < chosenPriority) {
      choice = entry.pageClass;
      chosenPriority = priority;
    }
  }
  return choice;
}

bool ControllerClassesFactory::isSupportedPidWithDeviceType(std::uint32_t pid, std::int32_t deviceType) const {
  return classForPidWithDeviceType(pid, deviceType) != nullptr;
}

std::unique_ptr<DeviceViewController> ControllerClassesFactory::createControllerFromPidWithDeviceTypeWithDeviceModel(
    std::uint32_t pid, std::int32_t deviceType, std::shared_ptr<PrefDeviceModel> model,
    const EditorServices& services) const {
  const ControllerClass* pageClass = classForPidWithDeviceType(pid, deviceType);
  if (!pageClass) return nullptr;
  const std::string nib = pageClass->deviceControllerCreationProperties().getString(QBUIDeviceNibNameKey);
  return pageClass->initWithNibNameModelIdModel(nib, pid, std::move(model), services);
}

std::optional<plist::Value> ControllerClassesFactory::variant(const ControllerClass* pageClass, const std::string& key,
                                                              std::uint32_t extendedModelId) {
  if (!pageClass || key.empty()) return std::nullopt;
  const plist::Dictionary* table = pageClass->deviceControllerCreationProperties().getDict(key);
  if (!table) return std::nullopt;
  if (const plist::Value* value = table->get(std::to_string(extendedModelId))) return *value;
  if (const plist::Value* fallback = table->get("0")) return *fallback;
  return std::nullopt;
}

std::optional<plist::Value> ControllerClassesFactory::resourceWithKeyForPidForExtendedModelIdWithDeviceType(
    const std::string& key, std::uint32_t pid, std::uint32_t extendedModelId, std::int32_t deviceType) const {
  if (key.empty()) return std::nullopt;
  return variant(classForPidWithDeviceType(pid, deviceType), key, extendedModelId);
}

std::optional<plist::Value> ControllerClassesFactory::resourceWithKeyForPidForExtendedModelId(
    const std::string& key, std::uint32_t pid, std::uint32_t extendedModelId) const {
  if (key.empty()) return std::nullopt;
  return variant(classForPid(pid), key, extendedModelId);
}

std::uint32_t ControllerClassesFactory::productIdFromClass(const ControllerClass& pageClass) const {
  for (const Entry& entry : entries_)
    if (entry.pageClass == &pageClass) return entry.pid;
  return 0;
}

}  // namespace prefpane
