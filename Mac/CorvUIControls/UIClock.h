#pragma once
// The clock the controls read for their time guards (a popup ignores clicks for a
// moment after it opens, a hotspot tells a double click from two clicks). Tests install
// a clock of their own.

#include <chrono>
#include <memory>

namespace corv::ui {

class UIClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~UIClock() = default;
  virtual TimePoint now() const = 0;

  // The clock in use: the steady clock unless one was installed.
  static const UIClock& current();
  // Installs a clock; nullptr goes back to the steady clock.
  static void install(std::shared_ptr<UIClock> clock);
};

// A clock that moves only when told to.
class ManualUIClock : public UIClock {
 public:
  TimePoint now() const override { return now_; }
  void advance(std::chrono::steady_clock::duration by) { now_ += by; }

 private:
  TimePoint now_{std::chrono::hours(1)};
};

}  // namespace corv::ui
