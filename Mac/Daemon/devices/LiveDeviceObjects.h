#pragma once
// The live device objects of one device manager: one reference per object made for a
// served library device, from its making until its removal, ordered by address. The
// composition makes one for the manager's wiring, so that every object the manager makes
// (and every temporary one made with that wiring) finds its siblings here and no other
// manager's. An object ends up here only through QBDravikDevice (its making and removal).
// Beside them, what the objects share of the switches of the application in front. Any
// thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QBDravikDevice;

class LiveDeviceObjects {
 public:
  using Pointer = std::shared_ptr<QBDravikDevice>;

  LiveDeviceObjects() = default;
  LiveDeviceObjects(const LiveDeviceObjects&) = delete;
  LiveDeviceObjects& operator=(const LiveDeviceObjects&) = delete;

  void add(const Pointer& object);
  // The reference held here goes; the caller keeps the object alive while it asks.
  void remove(const QBDravikDevice* object);

  // The live objects, ordered by address.
  std::vector<Pointer> all() const;
  std::vector<Pointer> matching(const std::function<bool(QBDravikDevice&)>& predicate) const;
  // The first live object with the model id and unit id (any unit id for model 0x1B362)
  // and, when busType is not 0, that bus type; none without one.
  Pointer withModelIdUnitIdOnBusType(std::uint32_t modelId, std::uint32_t unitId, int busType) const;

  // The process id of the last application in front that one of these objects told the
  // plug-in host of (0: none yet): each switch is told once, by the first object to hear it.
  std::uint32_t lastForegroundChangePid() const { return lastForegroundChangePid_.load(); }
  void setLastForegroundChangePid(std::uint32_t pid) { lastForegroundChangePid_.store(pid); }

 private:
  mutable std::mutex mutex_;
  std::map<const QBDravikDevice*, Pointer> objects_;
  std::atomic<std::uint32_t> lastForegroundChangePid_{0};
};
