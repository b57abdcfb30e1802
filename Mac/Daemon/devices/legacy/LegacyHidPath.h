#pragma once
// What the agent application calls of the legacy HID path (one of the agent's neighbours,
// see app/Neighbours.h); the base answers "nothing there".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace agent {

// The legacy HID path: observer and registry.
class LegacyHidPath {
 public:
  virtual ~LegacyHidPath() = default;
  virtual void createRegistry() {}
  virtual void startObserver() {}
  virtual void stopObserver() {}
  virtual void removeHIDNubs() {}
  virtual void sleep() {}
  virtual void wake() {}
  virtual bool hasDevices() { return false; }
  // Sets every legacy device of the product id (all for 0xFFFF) up again.
  virtual void reconfigure(std::uint32_t /*pid*/) {}
  // The legacy devices the path serves now, by product id and Bluetooth address; nullopt
  // where it does not track them (the system's connection state then stands for theirs).
  struct ServedDevice {
    std::uint32_t productId = 0;
    std::string address;
  };
  virtual std::optional<std::vector<ServedDevice>> servedDevices() { return std::nullopt; }
};

}  // namespace agent
