#pragma once
// The user's key-repeat preference of the desktop: the delay before the first repeat and
// the interval between repeats. Held controls repeat at the same pace as held keys.
//
// Sources: GNOME's keyboard settings (org.gnome.desktop.peripherals.keyboard "delay" and
// "repeat-interval") where their schema is installed, read once through GSettings and
// followed through its changed signal on the loop it is made with; else the X server's XKB
// auto-repeat controls, read again by refresh() (each settings pass), so a changed
// preference applies from the next pass.

#include <chrono>
#include <memory>
#include <optional>

namespace runloop {
class RunLoop;
}

class SystemKeyRepeat {
 public:
  struct Rate {
    std::optional<std::chrono::milliseconds> delay;
    std::optional<std::chrono::milliseconds> interval;
  };

  virtual ~SystemKeyRepeat() = default;
  // The preference as last read; an empty field where no source gave one.
  virtual Rate rate() const = 0;
  virtual void refresh() = 0;

  // The desktop's preference (GNOME, then XKB on $DISPLAY), GNOME's followed on `loop`
  // (which outlives it).
  static std::unique_ptr<SystemKeyRepeat> createDesktop(runloop::RunLoop& loop);
};

// A preference set by hand (tests, and machines without a desktop).
class FixedKeyRepeat final : public SystemKeyRepeat {
 public:
  FixedKeyRepeat() = default;
  explicit FixedKeyRepeat(Rate rate) : rate_(rate) {}
  Rate rate() const override { return rate_; }
  void refresh() override {}
  void setRate(Rate rate) { rate_ = rate; }

 private:
  Rate rate_;
};
