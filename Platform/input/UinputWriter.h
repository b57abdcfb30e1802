#pragma once
// Writes evdev frames to a uinput device's descriptor: the frame's input_event records
// followed by SYN_REPORT, in one write. Any descriptor serves (a pipe in tests).

#include <span>

#include "Platform/input/InputEvent.h"

namespace input {

class UinputWriter {
 public:
  explicit UinputWriter(int fd) : fd_(fd) {}  // does not take the descriptor

  // False when the write failed or was short.
  bool writeFrame(std::span<const InputEvent> events);

 private:
  int fd_;
};

}  // namespace input
