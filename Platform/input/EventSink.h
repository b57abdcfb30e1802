#pragma once
// Where the injector's events leave the process: the uinput devices, the JSON log the
// black-box tests read, or the in-memory recorder of the unit tests.

#include <span>
#include <string>

#include "Platform/input/InputEvent.h"

namespace input {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // False when the events cannot reach the system (no /dev/uinput, log not writable):
  // the injector then refuses to queue anything.
  virtual bool available() const = 0;
  // Why it is not available, for the one log line that says so.
  virtual std::string unavailableReason() const { return {}; }

  // One frame of one device, in order. Called on the output queue's thread only.
  virtual void writeFrame(VirtualDevice device, std::span<const InputEvent> events) = 0;
};

}  // namespace input
