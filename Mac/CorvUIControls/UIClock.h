#pragma once
// The clock the controls read for their time guards (a popup ignores clicks for a
// moment after it opens, a hotspot tells a double click from two clicks). A window is
// handed its clock (attach) and every control inside it reads that one; a control in a
// window handed none reads the steady clock. Tests hand their windows a clock of their own.

#include <chrono>
#include <memory>

class QWidget;

namespace corv::ui {

class UIClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~UIClock() = default;
  virtual TimePoint now() const = 0;

  // Hands `clock` to `widget` and everything inside it (its children and the popups it
  // parents), for as long as the widget lives; null takes a clock handed before back.
  static void attach(QWidget& widget, std::shared_ptr<const UIClock> clock);
  // The clock handed to the nearest of the widget and its parents; the steady clock when
  // none was.
  static const UIClock& of(const QWidget& widget);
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
