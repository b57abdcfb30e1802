/*
 * Finds the clock for a widget through its nearest attachment, falling back to one shared steady
 * clock.
 */
#include "Mac/CorvUIControls/UIClock.h"

#include "Mac/CorvUIControls/WidgetAttachment.h"

namespace corv::ui {

namespace {

class SteadyUIClock : public UIClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

void UIClock::attach(QWidget& widget, std::shared_ptr<const UIClock> clock) {
  WidgetAttachment<UIClock>::attach(widget, std::move(clock));
}

const UIClock& UIClock::of(const QWidget& widget) {
  // The reference belongs to the attachment, so don't keep it past a new attach or the widget's
  // end.
  if (const UIClock* clock = WidgetAttachment<UIClock>::find(widget)) return *clock;
  static const SteadyUIClock steady;
  return steady;
}

}  // namespace corv::ui
