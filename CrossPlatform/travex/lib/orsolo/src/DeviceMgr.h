#pragma once
// The registry of this host's shared devices, in the order they were added; every record
// is also one of the connection manager's event handlers while it is registered. The
// registry's lock is never held across a call into the connection manager or a device.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::orsolo {

class Device;
class HostContext;

class DeviceMgr {
 public:
  // Told after a device was added or deleted, outside the registry's lock.
  class EventHandler {
   public:
    virtual ~EventHandler() = default;
    virtual void HandleDeviceAdded(const std::shared_ptr<Device>& /*device*/) {}
    virtual void HandleDeviceDeleted(const std::shared_ptr<Device>& /*device*/) {}
  };

  explicit DeviceMgr(HostContext& context);

  void RegisterEventHandler(const std::shared_ptr<EventHandler>& handler);
  void UnregisterEventHandler(const std::shared_ptr<EventHandler>& handler);

  // Raises "Device: (%u, %u) already exists." for a pair registered, and the device's
  // invalid-argument error for a channel above 2.
  std::shared_ptr<Device> AddDevice(uint32_t id, uint32_t serialNumber, uint32_t channel, std::vector<uint8_t> random,
                                    const std::string& password);
  // Raises "Device: (%u, %u) does not exist.".
  void DeleteDevice(uint32_t id, uint32_t serialNumber);
  void DeleteDevices();
  std::shared_ptr<Device> GetDevice(uint32_t id, uint32_t serialNumber) const;
  void GetDevices(std::vector<std::shared_ptr<Device>>& devices) const;
  // Ends the job queues of every record this registry held and deleted that still lives
  // (someone may keep one): what a queue runs now finishes and nothing more starts, so no
  // job reaches the host once it is gone. For the host's end.
  void StopRetiredJobs();

 private:
  std::shared_ptr<Device> Remove(uint32_t id, uint32_t serialNumber);
  void Retire(const std::shared_ptr<Device>& device);
  std::vector<std::shared_ptr<EventHandler>> GetEventHandlers() const;

  HostContext& context_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Device>> devices_;
  std::vector<std::weak_ptr<Device>> retired_;
  std::vector<std::shared_ptr<EventHandler>> eventHandlers_;
};

}  // namespace corvane::orsolo
