// PrefsPane: the device list.

#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Platform/defaults/UserDefaults.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
}

PrefDeviceModel PrefDeviceModel::createWithAKDevice(const plist::Dictionary& record) {
  PrefDeviceModel model;
  model.modelId = static_cast<std::uint32_t>(record.getInteger("productId"));
  model.unitId = static_cast<std::uint32_t>(record.getInteger("unitId"));
  model.extendedModelId = static_cast<std::uint32_t>(record.getInteger("extendedModelId"));
  model.deviceType = static_cast<std::int32_t>(record.getInteger("deviceType"));
  model.name = record.getString("deviceName");
  return model;
}

bool PrefsPane::populateAttachedDevices(bool, const std::shared_ptr<QBDaemonProxy>& proxy) {
  paneLog(kTag, 3, "PrefsPane::populateAttachedDevices begin...");
  if (!proxy) {
    paneLog(kTag, 3, "-- no proxy available! Exiting populateAttachedDevices.");
    return false;
  }
  devices_.clear();
  selection_.reset();
  const auto records = proxy->getDeviceInfoList();
  paneLog(kTag, 3, "-- the agent lists %zu devices", records.size());
  for (const plist::Dictionary& record : records) {
    devices_.push_back(PrefDeviceModel::createWithAKDevice(record));
    setUIRestartCounterForProxy(proxy, devices_.back());
  }
  paneLog(kTag, 3, "PrefsPane::populateAttachedDevices ...end");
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

const PrefDeviceModel* PrefsPane::findDeviceByPid(std::uint32_t pid) const {
  for (const PrefDeviceModel& device : devices_)
    if (device.modelId == pid) return &device;
  return nullptr;
}

const PrefDeviceModel* PrefsPane::activeDevice() const {
  return selection_ && *selection_ < devices_.size() ? &devices_[*selection_] : nullptr;
}

void PrefsPane::setActiveDevice(const PrefDeviceModel* device) {
  if (!device) return;
  selection_ = static_cast<size_t>(device - devices_.data());
}

}  // namespace prefpane
