#pragma once
// Watches the system's HID registry for the legacy devices: those present at start get
// their nubs at once, later arrivals 200 ms after the registry reports them, removals at
// once (with a sweep of nubs whose entries have left). A second start of a running
// observer does nothing. Stopping also resets the caps-lock and battery-notice state the
// legacy devices share. Main loop only.

#include <chrono>
#include <vector>

#include "Mac/Daemon/devices/legacy/YMHardwareRegistry.h"

class YMHIDObserver {
 public:
  static constexpr std::chrono::milliseconds kArrivalDelay{200};
  static constexpr double kNoticeHoldSeconds = 10;

  explicit YMHIDObserver(YMHardwareRegistry& registry) : registry_(registry) {}
  ~YMHIDObserver() { stop(); }
  YMHIDObserver(const YMHIDObserver&) = delete;
  YMHIDObserver& operator=(const YMHIDObserver&) = delete;

  void start();
  void stop();
  bool isRunning() const { return running_; }

 private:
  void devicesAdded(const std::vector<driverclient::HidEntry>& entries);
  void deviceRemoved(const std::string& entry);
  void deviceChanged(const std::string& entry);

  YMHardwareRegistry& registry_;
  bool running_ = false;
  std::vector<runloop::SourceRef> pendingArrivals_;
};
