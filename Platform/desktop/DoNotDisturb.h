#pragma once
// Do-not-disturb of the desktop's notifications, switched on and off.
//
// Implementations: NotificationsDoNotDisturb and RecordingDoNotDisturb (tests).

namespace desktop {

class DoNotDisturb {
 public:
  virtual ~DoNotDisturb() = default;
  // Switches do-not-disturb over; false when this desktop offers no way to.
  virtual bool toggle() = 0;
};

class RecordingDoNotDisturb : public DoNotDisturb {
 public:
  bool toggle() override {
    if (!offered) return false;
    on = !on;
    return true;
  }
  bool offered = true;
  bool on = false;
};

}  // namespace desktop
