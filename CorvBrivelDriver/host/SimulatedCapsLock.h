#pragma once
// The caps-lock light of the simulated mode's system, one for every device the host drives,
// kept as the system's own keyboard handling keeps it: a press of caps lock on any keyboard
// turns it over (a virtual keyboard's KEY_CAPSLOCK, or a clone's keyboard report, report id
// 1 with the modifiers, a reserved byte and six key usages, newly holding the Caps Lock
// usage 0x39), and every virtual keyboard gets the change as a struct input_event (EV_LED,
// LED_CAPSL) on its LED descriptor, as uinput keyboards get the system's LED changes.

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "CorvBrivelDriver/ports/DriverLog.h"
#include "Platform/hid/UniqueFd.h"

namespace driverhost {

class SimulatedCapsLock {
 public:
  struct Light {
    hid::UniqueFd read, write;
  };

  // A light that cannot be had or changed is said in `log`, which outlives the object.
  explicit SimulatedCapsLock(corvdrv::DriverLog& log) : log_(log) {}

  // A keyboard's LED descriptor (the read end), valid until `forget`; -1 when no pipe can be had.
  int addKeyboard();
  void forgetKeyboard(int ledFd);

  void pressed();
  // An input report of the clone with `phys`; a press of caps lock in it is pressed().
  void cloneReport(const std::string& phys, std::span<const uint8_t> report);
  void cloneGone(const std::string& phys) { heldInClone_.erase(phys); }

  bool on() const { return on_; }

 private:
  corvdrv::DriverLog& log_;
  bool on_ = false;
  std::map<int, Light> keyboards_;           // by read end
  std::map<std::string, bool> heldInClone_;  // caps lock held in the clone's last report
};

}  // namespace driverhost
