#pragma once
// The desktop's "left-handed" pointer setting: whether the system swaps the primary and
// secondary mouse buttons. Sources, the first present wins: GNOME's mouse settings
// (org.gnome.desktop.peripherals.mouse "left-handed", followed through GSettings'
// changed signal), else the X server's pointer mapping (buttons 1 and 3 exchanged,
// followed through MappingNotify). Changes are told on the run loop it is made with.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace runloop {
class RunLoop;
}

class LeftHandedSetting {
 public:
  using Observer = std::shared_ptr<void>;

  virtual ~LeftHandedSetting() = default;
  // Whether the buttons are swapped now.
  virtual bool leftHanded() = 0;
  // `changed` runs on the setting's loop after every change, until the token is released.
  Observer observe(std::function<void()> changed);

  // The desktop's setting, followed on `loop` (which outlives it; make and end it on the
  // loop's thread): GNOME's where its schema is installed, else the X server's pointer
  // mapping on `display` (empty: $DISPLAY); without either, never swapped.
  static std::unique_ptr<LeftHandedSetting> createDesktop(runloop::RunLoop& loop, const std::string& display = {});
  static std::unique_ptr<LeftHandedSetting> createGnome(runloop::RunLoop& loop);  // null without the schema
  // Null without a server.
  static std::unique_ptr<LeftHandedSetting> createX11(runloop::RunLoop& loop, const std::string& display = {});

  int observers() const;

 protected:
  // Tells every live observer (on the calling thread).
  void tellObservers();

 private:
  std::vector<std::weak_ptr<std::function<void()>>> observers_;
};

// A setting changed by hand (tests, and machines without a desktop).
class FixedLeftHandedSetting final : public LeftHandedSetting {
 public:
  bool leftHanded() override { return leftHanded_; }
  // Sets the value and tells the observers (at once, on the calling thread).
  void set(bool leftHanded) {
    leftHanded_ = leftHanded;
    tellObservers();
  }

 private:
  bool leftHanded_ = false;
};
