#pragma once
// How long the user has not touched any input device: the X server's idle time (the
// MIT-SCREEN-SAVER extension), in nanoseconds. Errors are raised as IdleTimeError with the
// names the agent's callers know: "IdleTimeIOKitError" (no display), "IdleTimeIOHIDError"
// (the server has no idle counter), "IdleTimeSystemTimeError" (the counter cannot be read).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace desktop {

class IdleTimeError : public std::runtime_error {
 public:
  IdleTimeError(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class IdleTime {
 public:
  // `display` empty: $DISPLAY. Throws IdleTimeError.
  explicit IdleTime(const std::string& display = {});
  ~IdleTime();
  IdleTime(const IdleTime&) = delete;
  IdleTime& operator=(const IdleTime&) = delete;

  std::uint64_t timeIdle();
  // timeIdle() shifted right by 30 bits (a division by 2^30, as the agent's callers expect).
  std::uint64_t secondsIdle() { return timeIdle() >> 30; }

 private:
  struct Display;
  Display* display_ = nullptr;
};

}  // namespace desktop
