#pragma once
// One qualifying HID device of the registry: finds the driver's event service for it (the
// driver host's socket), opens the event-service client, creates the legacy device object
// (and, for touch products, the gesture device), and posts the device's added, changed and
// removed notifications. A nub whose start failed stays in the registry, not started, and
// is tried again at the next arrival. Main loop only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Mac/Daemon/devices/legacy/LegacyContext.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Driver/EventServiceDirectory.h"
#include "Mac/Driver/HidRegistry.h"

class YMHardwareRegistry;
class YMLegacyHIDDevice;
class LegacyGestureDevice;
namespace agent {
struct YMEvent;
}

class YMHIDNub final : public QBEventServiceClientOwner {
 public:
  // Attempts and pause of the event-service search while a driver is still setting up.
  static constexpr int kSearchAttempts = 20;
  static constexpr std::chrono::milliseconds kSearchPause{5};
  // Once the search has failed (the driver host is not running), it goes on at this pace
  // until a host serves the device.
  static constexpr std::chrono::seconds kHostWatchPause{1};

  YMHIDNub(YMHardwareRegistry& registry, driverclient::HidEntry entry);
  ~YMHIDNub() override;
  YMHIDNub(const YMHIDNub&) = delete;
  YMHIDNub& operator=(const YMHIDNub&) = delete;

  // Whether a registry entry qualifies for a nub (the maker's, Bluetooth in any case).
  static bool probeClass(const LegacyContext& context, const driverclient::HidEntry& entry);
  // Whether this nub's product is described and not "@disabled".
  bool probe();
  void start();
  void stop();
  bool isStarted() const { return isStarted_; }
  bool isStarting() const { return searchTimer_ != nullptr; }

  const std::string& entry() const { return entry_.path; }
  uint32_t vendorID() const;
  uint32_t productID();
  uint32_t locationID();
  std::string transport() const;
  bool isBluetooth() const;
  bool isTavrin() const;
  std::string deviceName() const;
  std::string deviceAddress() const;
  uint32_t deviceSubclass() const;
  uint64_t deviceSerialNumber();
  uint32_t HidBatteryPercentLevel() const;
  std::vector<hid::UsagePair> collections() const;
  uint32_t maxInputReportSize() const;
  std::string description();

  YMLegacyHIDDevice* hidDevice() override { return hidDevice_.get(); }
  LegacyGestureDevice* gestureDevice() const { return gestureDevice_.get(); }
  QBEventServiceClient* eventService() const { return eventService_.get(); }
  YMLegacyHIDDevice* hidDeviceByDeviceIndex(uint8_t index) { return index == 255 ? nullptr : hidDevice(); }
  bool hasPointing();
  bool hasKeyboard();
  bool pointerEventsEnabled() const { return pointerEventsEnabled_; }
  void setPointerEventsEnabled(bool enabled) { pointerEventsEnabled_ = enabled; }
  void postTouchEvent(const std::array<uint8_t, driverclient::kTouchRecordSize>& touch) override;
  // The driver host went away: the device leaves until a host serves it again.
  void eventServiceLost() override;
  void postHIDEventDown(std::span<const uint8_t, driverclient::kHIDEventSize> event);
  void postEvent(agent::YMEvent& event);
  // A property change of the entry (a udev "change").
  void propertiesChanged();
  void sleep() {}
  void wake() {}

  static uint16_t hasGestureFeature(uint32_t productId);
  // The driver that must serve the product, or null when any may.
  static const char* requiredDriver(uint32_t productId);

 private:
  std::optional<driverclient::HidEntry> current() const;
  void searchEventService();
  // The device came or went with its event service: the legacy records and set-up follow.
  void deviceServiceChanged();
  void finishStart();
  void fail();
  void createHIDDevice();
  void createGestureDevice(uint16_t feature);
  void postDeviceNotification(const char* name);

  YMHardwareRegistry& registry_;
  const LegacyContext& context_;
  driverclient::HidEntry entry_;
  uint32_t productId_ = 0;
  uint32_t locationId_ = 0;
  std::shared_ptr<driverclient::EventService> service_;
  std::unique_ptr<QBEventServiceClient> eventService_;
  std::unique_ptr<YMLegacyHIDDevice> hidDevice_;
  std::unique_ptr<LegacyGestureDevice> gestureDevice_;
  runloop::SourceRef searchTimer_;
  int searchAttempts_ = 0;
  bool isStarted_ = false;
  bool interested_ = false;
  bool pointerEventsEnabled_ = false;
};
