#include "CorvBrivelDriver/host/SimulatedSystemInput.h"

#include <linux/input.h>

namespace driverhost {

std::unique_ptr<SimulatedSystemInput> SimulatedSystemInput::open(const std::string& path, SimulatedCapsLock& capsLock,
                                                                 std::string* error) {
  auto log = input::JsonLineSink::open(path, error);
  if (!log) return nullptr;
  const int ledFd = capsLock.addKeyboard();
  if (ledFd < 0) {
    if (error) *error = "cannot make the caps-lock light of " + path;
    return nullptr;
  }
  return std::unique_ptr<SimulatedSystemInput>(new SimulatedSystemInput(std::move(log), capsLock, ledFd));
}

void SimulatedSystemInput::writeFrame(input::VirtualDevice device, std::span<const input::InputEvent> events) {
  log_->writeFrame(device, events);
  if (device != input::VirtualDevice::Keyboard) return;
  for (const auto& event : events)
    if (event.type == EV_KEY && event.code == KEY_CAPSLOCK && event.value == 1) capsLock_.pressed();
}

}  // namespace driverhost
