#pragma once
// A discovery method: one way of finding the other hosts of a device. Method 0 is
// broadcast discovery on the local networks, method 1 discovery through the peer-address
// store. The host's table of methods holds a method once it registered, which it does
// only while the method is on in the host's settings.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace corvane::orsolo {

class Device;

class Discovery {
 public:
  using Spacing = std::chrono::milliseconds;

  virtual ~Discovery() = default;
  // Enters the method into the table when it is on; logs either way.
  virtual void Register() = 0;
  // Brings the method up (opens its socket, retrying as told).
  virtual void Start(uint32_t tries, Spacing spacing) = 0;
  virtual void Stop() = 0;
  // One discovery try for the device.
  virtual void InitiateDiscovery(const std::shared_ptr<Device>& device, bool force) = 0;
};

class DiscoveryTable {
 public:
  static constexpr size_t kMethodCount = 2;
  static constexpr std::array<const char*, kMethodCount> discoveryNames{"Broadcast", "NodeStore"};

  // The methods the table registers on demand, by number.
  DiscoveryTable(Discovery* broadcast, Discovery* nodeStore) : methods_{broadcast, nodeStore} {}

  // Null until that method registered.
  Discovery* Get(uint32_t method) const { return method < kMethodCount ? discoveries_[method].load() : nullptr; }
  void Set(uint32_t method, Discovery* discovery) {
    if (method < kMethodCount) discoveries_[method] = discovery;
  }
  // Calls the method's Register; any other number does nothing.
  void RegisterDiscovery(uint32_t method) {
    if (method < kMethodCount && methods_[method]) methods_[method]->Register();
  }
  void RegisterDiscoveries() {
    RegisterDiscovery(0);
    RegisterDiscovery(1);
  }

 private:
  std::array<Discovery*, kMethodCount> methods_;
  std::array<std::atomic<Discovery*>, kMethodCount> discoveries_{};
};

}  // namespace corvane::orsolo
