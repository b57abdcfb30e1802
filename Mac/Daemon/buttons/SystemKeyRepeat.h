#pragma once
// The user's key-repeat preference of the desktop: the delay before the first repeat and
// the interval between repeats. Held controls repeat at the same pace as held keys.
//
// Sources, first that answers wins: GNOME's keyboard settings
// (org.gnome.desktop.peripherals.keyboard "delay" and "repeat-interval"), then the X
// server's XKB auto-repeat controls. Values are read once and kept until refresh(); the
// settings pass refreshes them, so a changed preference applies from the next pass.

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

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

  // The desktop's preference (GNOME, then XKB on $DISPLAY).
  static std::unique_ptr<SystemKeyRepeat> createDesktop();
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

// Reads the number of a GVariant text as `gsettings get` prints it ("uint32 500", "500");
// nullopt for anything else.
std::optional<unsigned> parseGsettingsUnsigned(std::string_view text);
