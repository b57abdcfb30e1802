// PrefsPane: the device list. The agent's devices that have a page, in the agent's order
// at each link-up, then arrivals in the order they were added; arrivals are gathered for
// 0.25 s after the last one; a removed device whose page (or the selector) is shown stays
// listed, dimmed, until it comes back or the list is rebuilt.

#include <algorithm>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
}

bool PrefsPane::showAllDevices() const {
  const auto value = context_.link->daemonPrefForKey(QBUIDaemonInterface::kDaemonPrefKeyShowAllDevices);
  return value && value->readBool().value_or(false);
}

bool PrefsPane::populateAttachedDevices(bool showAll, const std::shared_ptr<QBDaemonProxy>& proxy) {
  paneLog(kTag, 3, "PrefsPane::populateAttachedDevices begin...");
  if (!proxy) {
    paneLog(kTag, 3, "-- no proxy available! Exiting populateAttachedDevices.");
    return false;
  }
  // The device the user was at stays the active one when it is listed again (the agent
  // restarted under the window): its pages and sheets go on reading it.
  const DeviceRef wasActive = activeDevice();
  devices_.clear();
  selection_.reset();
  std::int64_t limit = 0;
  if (showAll) {
    const auto count = context_.link->daemonPrefForKey("showAllDevicesCount");
    limit = count ? count->readInteger().value_or(0) : 0;
  }
  const auto records = proxy->getDeviceInfoList();
  paneLog(kTag, 3, "-- the agent lists %zu devices", records.size());
  for (const plist::Dictionary& record : records) {
    const auto pid = static_cast<std::uint32_t>(record.getInteger("productId"));
    const auto type = static_cast<std::int32_t>(record.getInteger("deviceType"));
    if (!context_.pages->isSupportedPidWithDeviceType(pid, type)) {
      paneLog(kTag, 3,
              "  -- device: %s not supported because we could not find a product id (0x%08x) and/or device type "
              "match",
              record.getString("deviceName").c_str(), pid);
      continue;
    }
    auto device = std::make_shared<PrefDeviceModel>(
        PrefDeviceModel::createWithAKDevice(record, *context_.pages, *context_.resources));
    paneLog(kTag, 3, "  -- device: %s pid 0x%08x unit 0x%08x ext 0x%04x type %d bus %d capabilities 0x%llx",
            device->name.c_str(), device->modelId, device->unitId, device->extendedModelId, device->deviceType,
            device->busType, static_cast<unsigned long long>(device->deviceCapabilities));
    if (limit == 0 || (limit > 0 && std::int64_t(devices_.size()) < limit)) {
      devices_.push_back(device);
      setUIRestartCounterForProxy(proxy, *device);
    }
  }
  if (wasActive)
    if (DeviceRef again = findDeviceByPidUnitId(wasActive->modelId, wasActive->unitId))
      selection_ = static_cast<size_t>(std::find(devices_.begin(), devices_.end(), again) - devices_.begin());
  paneLog(kTag, 3, "PrefsPane::populateAttachedDevices ...end");
  updateDeviceChangeButtonVisibility();
  updateDeviceInfoOutlets();
  return true;
}

void PrefsPane::setUIRestartCounterForProxy(const std::shared_ptr<QBDaemonProxy>& proxy,
                                            const PrefDeviceModel& device) {
  plist::Dictionary settings = proxy->getDeviceSettingsUnitId(device.modelId, device.unitId);
  if (settings.contains(kDeviceUIRestartedCountKey)) return;
  const double counter = context_.hostDefaults->doubleForKey(kUIRestartedCounterKey);
  paneLog(kTag, 3, "kDaemonKeyDeviceUIRestartedCount uiRestartedCounter: %f", counter);
  plist::Dictionary stamp;
  stamp.set(kDeviceUIRestartedCountKey, plist::Value(counter));
  proxy->setDeviceSettingsUnitIdSettings(device.modelId, device.unitId, stamp);
}

void PrefsPane::addDevicePIDForCoalescedAddOperation(std::uint32_t pid, std::uint32_t extendedModelId) {
  for (const PendingArrival& pending : coalescedListOfDevicesToAdd_)
    if (pending.pid == pid) return;
  coalescedListOfDevicesToAdd_.push_back({pid, extendedModelId});
  if (PIDCoalescedAddOperationTimer_) PIDCoalescedAddOperationTimer_->cancel();
  PIDCoalescedAddOperationTimer_ = context_.loop->addTimer(kCoalescedAddDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) executeAddOperationForCoalescedPIDs();
  });
}

void PrefsPane::executeAddOperationForCoalescedPIDs() {
  PIDCoalescedAddOperationTimer_.reset();
  addDevicesWithPIDs(std::vector(coalescedListOfDevicesToAdd_));
}

void PrefsPane::addDevicesWithPIDs(const std::vector<PendingArrival>& arrivals) {
  addOperations_.push_back(arrivals);
  if (auto proxy = context_.link->daemonProxy()) {
    if (!internalAddDevicesWithPIDsAndProxy(arrivals, proxy))
      paneLog(kTag, 3,
              "-- device(s) has/have not been added because it/they was/were already there, or because we don't "
              "support it/them.");
  }
  coalescedListOfDevicesToAdd_.clear();
}

bool PrefsPane::internalAddDevicesWithPIDsAndProxy(const std::vector<PendingArrival>& arrivals,
                                                   const std::shared_ptr<QBDaemonProxy>& proxy) {
  const size_t before = devices_.size();
  std::vector<DeviceRef> collected;
  for (const PendingArrival& arrival : arrivals) {
    if (DeviceRef listed = findDeviceByPid(arrival.pid)) {
      paneLog(kTag, 3, "PrefsPane::addDeviceByPid (pid = 0x%08x, unitId = 0x%08x) - device is already there.",
              arrival.pid, listed->unitId);
      listed->delayedRemovalRequired = false;
      updateDeviceStatusForPidWithExtendedModelId(arrival.pid, arrival.extendedModelId);
      continue;
    }
    const auto record = proxy->getDeviceInfoByPid(arrival.pid);
    if (!record) continue;
    const auto type = static_cast<std::int32_t>(record->getInteger("deviceType"));
    if (!context_.pages->isSupportedPidWithDeviceType(arrival.pid, type)) {
      paneLog(kTag, 3, "PrefsPane::addDeviceByPid (pid = 0x%08x, unitId = 0x%08x), type = %ld - not supported by the UI",
              arrival.pid, std::uint32_t(record->getInteger("unitId")), long(type));
      continue;
    }
    collected.push_back(std::make_shared<PrefDeviceModel>(
        PrefDeviceModel::createWithAKDevice(*record, *context_.pages, *context_.resources)));
    setUIRestartCounterForProxy(proxy, *collected.back());
  }
  // Adding never moves the selection: it is an index, and records go at the end.
  devices_.insert(devices_.end(), collected.begin(), collected.end());
  if (!collected.empty()) updateDeviceChangeButtonVisibility();
  if (currentViewController_)
    for (const DeviceRef& added : collected) currentViewController_->deviceAdded(*added);
  if (before == 0 && !collected.empty()) {
    if (devices_.size() == 1) {
      paneLog(kTag, 3, "[self changeViewController: pid = 0x%08x, unitId = 0x%08x]", collected.front()->modelId,
              collected.front()->unitId);
      changeViewController(collected.front()->modelId);
    } else {
      paneLog(kTag, 3, "[self changeViewController:DeviceSelectorController]");
      changeViewController(kDeviceSelectorViewPid);
    }
  }
  return !collected.empty();
}

void PrefsPane::removeDeviceByPidVelmoraSupport(std::uint32_t pid, bool velmoraSupport) {
  DeviceRef device = findDeviceByPid(pid);
  if (!device) return;
  device->velmoraSupport = velmoraSupport;
  const bool shownPage = hasCurrentPage() && currentPageId() == pid;
  const bool onSelector = hasCurrentPage() && currentPageId() == kDeviceSelectorViewPid;
  if (shownPage || onSelector) {
    if (shownPage)
      paneLog(kTag, 3, "[PrefsPane removeDeviceByPid] - device 0x%08x: view currently shown! Will keep device view visible.",
              pid);
    else
      paneLog(kTag, 3,
              "[PrefsPane removeDeviceByPid] - device 0x%08x: on Device Selector Controller! Will keep device visible "
              "but dimmed.",
              pid);
    if (!velmoraSupport) device->delayedRemovalRequired = true;
    updateDeviceStatusForPidWithExtendedModelId(pid, device->extendedModelId);
    return;
  }
  if (!velmoraSupport) removeDeviceRecord(device);
  if (currentViewController_) currentViewController_->deviceRemoved(*device);
  if (currentViewController_ && currentViewController_->pageClass().supportsPid(pid)) {
    paneLog(kTag, 3, "[self changeViewController:] called from within removeDeviceByPid");
    changeViewController(devices_.empty() ? kNoDevicesConnectedViewPid : kDeviceSelectorViewPid);
  }
}

void PrefsPane::removeDeviceRecord(const DeviceRef& device) {
  const auto at = std::find(devices_.begin(), devices_.end(), device);
  if (at == devices_.end()) return;
  const size_t index = static_cast<size_t>(at - devices_.begin());
  devices_.erase(at);
  if (selection_ && *selection_ == index) selection_.reset();
  else if (selection_ && *selection_ > index) --*selection_;
  updateDeviceChangeButtonVisibility();
  updateDeviceInfoOutlets();
}

void PrefsPane::updateDeviceStatusForPidWithExtendedModelId(std::uint32_t pid, std::uint32_t extendedModelId) {
  paneLog(kTag, 3, "updateDeviceStatusForPid 0x%08x extendedModelId 0x%04x", pid, extendedModelId);
  DeviceRef device = findDeviceByPid(pid);
  if (!device) {
    paneLog(kTag, 0, "-- device does not exist! (pid=0x%08x)", pid);
    return;
  }
  if (device->delayedRemovalRequired) {
    device->updateWithUnpluggedState(*context_.resources);
    if (currentViewController_) currentViewController_->deviceChanged(device.get());
    if (device == activeDevice()) updateDeviceInfoOutlets();
    return;
  }
  if (device->extendedModelId != extendedModelId) {
    paneLog(kTag, 3, "-- extendedModelId has changed. Updating PrefDeviceModel accordingly.");
    device->extendedModelId = extendedModelId;
  }
  if (auto proxy = context_.link->daemonProxy()) {
    internalUpdateStatusForDeviceWithProxy(*device, proxy);
    if (currentViewController_) currentViewController_->deviceChanged(device.get());
  }
  if (device == activeDevice()) updateDeviceInfoOutlets();
}

void PrefsPane::internalUpdateStatusForDeviceWithProxy(PrefDeviceModel& device,
                                                       const std::shared_ptr<QBDaemonProxy>& proxy) {
  const auto record = proxy->getDeviceInfoByPid(device.modelId);
  if (!record) {
    paneLog(kTag, 3, "-- device not attached anymore");
    device.updateWithUnpluggedState(*context_.resources);
    return;
  }
  const auto type = static_cast<std::int32_t>(record->getInteger("deviceType"));
  if (!context_.pages->isSupportedPidWithDeviceType(device.modelId, type)) {
    paneLog(kTag, 3,
            "PrefsPane::_internalUpdateDeviceStatusForPid (pid = 0x%08x, unitId = 0x%08x) : type = %ld - not supported "
            "by the UI",
            device.modelId, device.unitId, long(type));
    device.updateWithUnpluggedState(*context_.resources);
    return;
  }
  device.updateWithAKDeviceUiProperties(
      *record, currentViewController_ ? currentViewController_->UIProperties() : std::nullopt, *context_.pages,
      *context_.resources);
}

PrefsPane::DeviceRef PrefsPane::findDeviceByPid(std::uint32_t pid) const {
  for (const DeviceRef& device : devices_)
    if (device->modelId == pid) return device;
  return nullptr;
}

PrefsPane::DeviceRef PrefsPane::findDeviceByPidUnitId(std::uint32_t pid, std::uint32_t unitId) const {
  for (const DeviceRef& device : devices_)
    if (device->modelId == pid && device->unitId == unitId) return device;
  return nullptr;
}

PrefsPane::DeviceRef PrefsPane::activeDevice() const {
  return selection_ && *selection_ < devices_.size() ? devices_[*selection_] : nullptr;
}

void PrefsPane::setActiveDevice(const DeviceRef& device) {
  if (!device) {
    selection_.reset();  // no device is active
    updateDeviceInfoOutlets();
    return;
  }
  // A model handed out before the list was read again (the agent back after a restart, a
  // tile made then) stands for the listed model of its device.
  auto at = std::find(devices_.begin(), devices_.end(), device);
  if (at == devices_.end())
    at = std::find_if(devices_.begin(), devices_.end(), [&device](const DeviceRef& listed) {
      return listed->modelId == device->modelId && listed->unitId == device->unitId;
    });
  if (at != devices_.end()) selection_ = static_cast<size_t>(at - devices_.begin());
  else
    paneLog(kTag, 1, "setActiveDevice: 0x%08x (unit 0x%08x) is not listed", device->modelId, device->unitId);
  updateDeviceInfoOutlets();
}

}  // namespace prefpane
