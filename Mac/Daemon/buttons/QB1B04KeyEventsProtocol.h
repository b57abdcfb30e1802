#pragma once
// Listeners of a special-keys device's controls.

#include <cstdint>

class QBDravikDevice;

// May veto presses and is told of releases (the Fn key installs itself here while it
// needs other keys).
class QB1B04KeyEventsProtocol {
 public:
  virtual ~QB1B04KeyEventsProtocol() = default;
  // false vetoes the press: its task does not run.
  virtual bool onKeyPressedForDravikDevice(QBDravikDevice* device, std::uint32_t controlId) = 0;
  virtual bool onKeyReleasedForDravikDevice(QBDravikDevice* device, std::uint32_t controlId) = 0;
  virtual void onAllKeysReleasedForDravikDevice(QBDravikDevice* device) = 0;
};

// Receives the raw pointer movement of a held control.
class QB1B04EventsProtocol2 {
 public:
  virtual ~QB1B04EventsProtocol2() = default;
  virtual void onRawXYFromDravikDevice(std::int32_t dx, std::int32_t dy, QBDravikDevice* device) = 0;
};

// Asked by the special-keys configuration before it undiverts a mouse's virtual gesture
// button: a held Fn key of a linked keyboard may need it diverted.
class QBFnKeyDivertState {
 public:
  virtual ~QBFnKeyDivertState() = default;
  virtual bool virtualGestureButtonRequiredDivertState() const = 0;
};
