#include "Mac/Daemon/devices/LiveDeviceObjects.h"

#include "Mac/Daemon/devices/QBDravikDevice.h"

namespace {
constexpr std::uint32_t kAnyUnitModelId = 0x1B362;
}  // namespace

void LiveDeviceObjects::add(const Pointer& object) {
  if (!object) return;
  std::lock_guard<std::mutex> lock(mutex_);
  objects_.emplace(object.get(), object);
}

void LiveDeviceObjects::remove(const QBDravikDevice* object) {
  Pointer released;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = objects_.find(object);
    if (found == objects_.end()) return;
    released = std::move(found->second);
    objects_.erase(found);
  }
  // `released` may be the last reference: it goes outside the lock.
}

std::vector<LiveDeviceObjects::Pointer> LiveDeviceObjects::all() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Pointer> all;
  all.reserve(objects_.size());
  for (const auto& [address, object] : objects_) all.push_back(object);
  return all;
}

std::vector<LiveDeviceObjects::Pointer> LiveDeviceObjects::matching(
    const std::function<bool(QBDravikDevice&)>& predicate) const {
  std::vector<Pointer> found;
  for (const auto& object : all())
    if (predicate(*object)) found.push_back(object);
  return found;
}

LiveDeviceObjects::Pointer LiveDeviceObjects::withModelIdUnitIdOnBusType(std::uint32_t modelId, std::uint32_t unitId,
                                                                         int busType) const {
  for (const auto& object : all()) {
    if (object->modelId() != modelId) continue;
    if (object->unitId() != unitId && modelId != kAnyUnitModelId) continue;
    if (busType != 0 && object->busType() != busType) continue;
    return object;
  }
  return nullptr;
}
