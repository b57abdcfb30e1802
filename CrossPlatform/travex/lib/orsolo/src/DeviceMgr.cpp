#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"

#include <algorithm>

#include "CrossPlatform/travex/lib/orsolo/src/ConnectionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::orsolo {
namespace {

auto Named(uint32_t id, uint32_t serialNumber) {
  return [=](const std::shared_ptr<Device>& device) {
    return device->GetId() == id && device->GetSerialNumber() == serialNumber;
  };
}

}  // namespace

DeviceMgr::DeviceMgr(HostContext& context) : context_(context) {}

void DeviceMgr::RegisterEventHandler(const std::shared_ptr<EventHandler>& handler) {
  std::lock_guard lock(mutex_);
  eventHandlers_.push_back(handler);
}

void DeviceMgr::UnregisterEventHandler(const std::shared_ptr<EventHandler>& handler) {
  std::lock_guard lock(mutex_);
  std::erase(eventHandlers_, handler);
}

std::vector<std::shared_ptr<DeviceMgr::EventHandler>> DeviceMgr::GetEventHandlers() const {
  std::lock_guard lock(mutex_);
  return eventHandlers_;
}

std::shared_ptr<Device> DeviceMgr::AddDevice(uint32_t id, uint32_t serialNumber, uint32_t channel,
                                             std::vector<uint8_t> random, const std::string& password) {
  auto device = Device::Create(context_, id, serialNumber, channel, std::move(random), password);
  {
    std::lock_guard lock(mutex_);
    if (std::any_of(devices_.begin(), devices_.end(), Named(id, serialNumber))) {
      NET_THROW("Device: (%u, %u) already exists.", id, serialNumber);
    }
    devices_.push_back(device);
  }
  context_.GetConnectionMgr().RegisterEventHandler(device);
  ORSOLO_LOG(kDebug, "Added device: (%u, %u, %u).\n", id, serialNumber, channel);
  for (const auto& handler : GetEventHandlers()) handler->HandleDeviceAdded(device);
  return device;
}

std::shared_ptr<Device> DeviceMgr::Remove(uint32_t id, uint32_t serialNumber) {
  std::lock_guard lock(mutex_);
  auto entry = std::find_if(devices_.begin(), devices_.end(), Named(id, serialNumber));
  if (entry == devices_.end()) return nullptr;
  auto device = *entry;
  devices_.erase(entry);
  return device;
}

void DeviceMgr::Retire(const std::shared_ptr<Device>& device) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(retired_, [](const auto& weak) { return weak.expired(); });
    retired_.push_back(device);
  }
  context_.GetConnectionMgr().UnregisterEventHandler(device);
  try {
    device->Disconnect();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DeviceMgr::DeleteDevice(uint32_t id, uint32_t serialNumber) {
  auto device = Remove(id, serialNumber);
  if (!device) NET_THROW("Device: (%u, %u) does not exist.", id, serialNumber);
  Retire(device);
  ORSOLO_LOG(kDebug, "Deleted device: (%u, %u).\n", id, serialNumber);
  for (const auto& handler : GetEventHandlers()) handler->HandleDeviceDeleted(device);
}

void DeviceMgr::DeleteDevices() {
  std::vector<std::shared_ptr<Device>> devices;
  {
    std::lock_guard lock(mutex_);
    devices.swap(devices_);
  }
  for (const auto& device : devices) Retire(device);
}

void DeviceMgr::StopRetiredJobs() {
  std::vector<std::weak_ptr<Device>> retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  for (const auto& weak : retired)
    if (auto device = weak.lock()) device->StopJobs();
}

std::shared_ptr<Device> DeviceMgr::GetDevice(uint32_t id, uint32_t serialNumber) const {
  std::lock_guard lock(mutex_);
  auto entry = std::find_if(devices_.begin(), devices_.end(), Named(id, serialNumber));
  return entry == devices_.end() ? nullptr : *entry;
}

void DeviceMgr::GetDevices(std::vector<std::shared_ptr<Device>>& devices) const {
  std::lock_guard lock(mutex_);
  devices.insert(devices.end(), devices_.begin(), devices_.end());
}

}  // namespace corvane::orsolo
