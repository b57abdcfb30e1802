#pragma once
// The "uinput" sink: the agent's virtual keyboard and pointer, created through
// /dev/uinput. The keyboard has every key of the key tables and a caps-lock light; the
// pointer has the left,
// right, middle, side and extra buttons, relative X and Y motion and both wheels with
// their high-resolution axes (120 per wheel click).

#include <memory>
#include <string>

#include "Platform/input/EventSink.h"
#include "Platform/input/UinputWriter.h"

namespace input {

class UinputSink final : public EventSink {
 public:
  // Null when the devices cannot be created; `reason` then says why.
  static std::unique_ptr<UinputSink> open(const std::string& path = "/dev/uinput", std::string* reason = nullptr);
  ~UinputSink() override;
  UinputSink(const UinputSink&) = delete;
  UinputSink& operator=(const UinputSink&) = delete;

  bool available() const override { return true; }
  void writeFrame(VirtualDevice device, std::span<const InputEvent> events) override;
  // The keyboard's uinput descriptor: the system's LED changes of it are read there
  // (struct input_event, EV_LED).
  int keyboardFd() const { return keyboardFd_; }

 private:
  UinputSink(int keyboardFd, int pointerFd);

  int keyboardFd_;
  int pointerFd_;
  UinputWriter keyboard_;
  UinputWriter pointer_;
  bool failureLogged_ = false;
};

// An output that reaches nothing: the injector is unavailable.
class UnavailableSink final : public EventSink {
 public:
  explicit UnavailableSink(std::string reason) : reason_(std::move(reason)) {}
  bool available() const override { return false; }
  std::string unavailableReason() const override { return reason_; }
  void writeFrame(VirtualDevice, std::span<const InputEvent>) override {}

 private:
  std::string reason_;
};

}  // namespace input
