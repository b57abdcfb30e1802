#pragma once
// The legacy devices the agent keeps: one nub per qualifying HID device, in the order they
// were added, and the HID descriptions that say which products the agent knows (loaded on
// first need, dropped again 30 seconds after each load). Main loop only.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "Mac/Driver/EventServiceDirectory.h"
#include "Mac/Driver/HidRegistry.h"

class YMHIDNub;
class YMLegacyHIDDevice;
class LegacyGestureDevice;

class YMHardwareRegistry {
 public:
  static constexpr std::chrono::seconds kDescriptionsLifetime{30};

  YMHardwareRegistry(const LegacyContext& context, driverclient::HidRegistry& hidRegistry,
                     driverclient::EventServiceDirectory& eventServices);
  ~YMHardwareRegistry();
  YMHardwareRegistry(const YMHardwareRegistry&) = delete;
  YMHardwareRegistry& operator=(const YMHardwareRegistry&) = delete;

  const LegacyContext& context() const { return context_; }
  driverclient::HidRegistry& hidRegistry() { return hidRegistry_; }
  driverclient::EventServiceDirectory& eventServices() { return eventServices_; }

  void addHIDNub(std::unique_ptr<YMHIDNub> nub);
  void startHIDNubs();
  void removeHIDNub(YMHIDNub* nub);
  void removeHIDNubForEntry(const std::string& entry);
  void removeHIDNubs();
  void removeDisconnectedHIDNubs();
  YMHIDNub* nubForEntry(const std::string& entry) const;
  std::vector<YMHIDNub*> nubs() const;
  std::vector<YMLegacyHIDDevice*> hidDevices() const;
  std::vector<LegacyGestureDevice*> gestureDevices() const;
  void sleep();
  void wake();

  std::optional<plist::Dictionary> findHIDDescriptionByProductID(uint32_t productId);
  // Only among descriptions already loaded, and only for the transport "Bluetooth".
  std::optional<plist::Dictionary> findHardwareDescriptionByProductIDTransport(uint32_t productId,
                                                                               const std::string& transport) const;
  int descriptionLoads() const { return descriptionLoads_; }

 private:
  std::optional<plist::Dictionary> lookup(uint32_t productId) const;

  const LegacyContext& context_;
  driverclient::HidRegistry& hidRegistry_;
  driverclient::EventServiceDirectory& eventServices_;
  std::vector<std::unique_ptr<YMHIDNub>> nubs_;
  std::optional<plist::Array> descriptions_;
  runloop::SourceRef descriptionsTimer_;
  int descriptionLoads_ = 0;
};
