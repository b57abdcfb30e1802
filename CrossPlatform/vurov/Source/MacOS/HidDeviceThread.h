#pragma once
// The device thread of one opened HID device: it opens the device, then runs a run
// loop on which the device's input reports are read (until EAGAIN each time the
// node turns readable) and handed on. A hang-up or a read error means the device
// went away. The thread must never wait for a future.

#include <functional>
#include <memory>
#include <span>

#include "Platform/hid/Backend.h"

namespace vurov {

class HidDeviceThread {
 public:
  struct Callbacks {
    // Each input report, on the device thread.
    std::function<void(std::span<const uint8_t>)> report;
    // Once, on the device thread, when the device went away.
    std::function<void()> gone;
  };
  // Opens the device; runs on the device thread.
  using Opener = std::function<hid::OpenResult()>;

  // Starts the thread and returns once it is ready: the open was tried, and when it
  // succeeded the reports are being read. A failed open still gives a ready thread.
  static std::unique_ptr<HidDeviceThread> start(Opener opener, Callbacks callbacks);
  ~HidDeviceThread();  // stop()
  HidDeviceThread(const HidDeviceThread&) = delete;
  HidDeviceThread& operator=(const HidDeviceThread&) = delete;

  hid::IoResult openResult() const;
  // The open device for writes; null when the open failed or the thread stopped.
  std::shared_ptr<hid::ReportChannel> channel() const;
  bool onDeviceThread() const;
  // Stops the loop and waits for the thread to end; called on the device thread
  // itself, it stops the loop and lets the thread end on its own.
  void stop();

  struct State;

 private:
  explicit HidDeviceThread(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace vurov
