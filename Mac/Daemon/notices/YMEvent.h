#pragma once
// An on-screen event as the device tasks raise it: a lock, battery, backlight, Fn-lock or
// microphone change that the on-screen display dispatcher (the theatre) may show. The
// dispatcher marks an event it acted on as handled.

#include <cstdint>
#include <optional>
#include <string>

namespace agent {

struct YMEvent {
  enum Kind : std::uint8_t {
    kKeyboardCapsLock = 23,
    kBatteryWarning = 31,
    kBacklight = 32,
    kQuenbyBacklight = 33,
    kQuenbyBatteryWarning = 34,
    kFnLock = 35,
    kMuteMicrophone = 36,
  };
  std::uint8_t kind = 0;
  std::uint32_t value = 0;
  std::optional<std::string> information;
  // The filtered name of the raising device's type feature, when it has one.
  std::optional<std::string> hardwareElementName;
  bool handled = false;
};

}  // namespace agent
