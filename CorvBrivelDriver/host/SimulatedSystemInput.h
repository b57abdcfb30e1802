#pragma once
// The virtual keyboard and pointer of one driven device in the simulated mode: each
// evdev event is a JSON line in a file (input::JsonLineSink) instead of a uinput write. A
// caps-lock press on its keyboard goes to the simulated system's caps lock, whose light
// changes arrive on ledEvents() as they would from the uinput keyboard.

#include <memory>
#include <string>

#include "CorvBrivelDriver/host/SimulatedCapsLock.h"
#include "Platform/input/EventSink.h"
#include "Platform/input/JsonLineSink.h"

namespace driverhost {

class SimulatedSystemInput final : public input::EventSink {
 public:
  // Null, with *error, when the file or the light's pipe cannot be had.
  static std::unique_ptr<SimulatedSystemInput> open(const std::string& path, SimulatedCapsLock& capsLock,
                                                    std::string* error);
  ~SimulatedSystemInput() override { capsLock_.forgetKeyboard(ledFd_); }
  SimulatedSystemInput(const SimulatedSystemInput&) = delete;
  SimulatedSystemInput& operator=(const SimulatedSystemInput&) = delete;

  bool available() const override { return true; }
  void writeFrame(input::VirtualDevice device, std::span<const input::InputEvent> events) override;

  int ledEvents() const { return ledFd_; }

 private:
  SimulatedSystemInput(std::unique_ptr<input::JsonLineSink> log, SimulatedCapsLock& capsLock, int ledFd)
      : log_(std::move(log)), capsLock_(capsLock), ledFd_(ledFd) {}

  std::unique_ptr<input::JsonLineSink> log_;
  SimulatedCapsLock& capsLock_;
  int ledFd_;
};

}  // namespace driverhost
