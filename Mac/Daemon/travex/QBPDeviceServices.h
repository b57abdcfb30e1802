#pragma once
// What the agent's cross-computer implementation needs of the application beyond the
// device layer: the distributed notifications (the settings-interface server's device
// notification arrives there), the analytics of changed bridges, and the pointer warp of
// a mouse that arrives. The agent's composition hands its own to each cross-computer
// implementation (QBPDeviceImplementation::maker); none is made without. This class
// itself gives the distributed notifications it is made with, records the analytics in
// this process only, and warps through the cross-computer environment's pointer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ipc {
class NotificationCenter;
}

class QBPDeviceServices {
 public:
  // `distributed`: the process's distributed notifications, which outlive these services.
  explicit QBPDeviceServices(ipc::NotificationCenter* distributed = nullptr) : distributed_(distributed) {}
  virtual ~QBPDeviceServices() = default;

  // The distributed notifications; none where the process has none.
  virtual ipc::NotificationCenter* distributedNotifications() { return distributed_; }
  // Analytics: the bridges of a mouse's configuration changed.
  virtual void bridgesChanged(std::uint32_t modelId, std::uint32_t unitId);
  // Moves the pointer to (x, y) of the desktop without a motion of the mouse; false
  // without a desktop.
  virtual bool warpPointer(double x, double y);

  // What bridgesChanged recorded, by unit id (this class's sink).
  std::vector<std::uint32_t> recordedBridgesChanges() const;

 private:
  ipc::NotificationCenter* distributed_;
  mutable std::mutex mutex_;
  std::vector<std::uint32_t> bridgesChanges_;
};
