#include "Mac/CorvUIControls/UIClock.h"

#include <QObject>
#include <QWidget>

namespace corv::ui {

namespace {

class SteadyUIClock : public UIClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// The clock a widget was handed, kept as one of its children.
class AttachedClock : public QObject {
 public:
  AttachedClock(QWidget& widget, std::shared_ptr<const UIClock> clock) : QObject(&widget), clock_(std::move(clock)) {}
  const UIClock& clock() const { return *clock_; }

 private:
  std::shared_ptr<const UIClock> clock_;
};

AttachedClock* attachedTo(const QWidget& widget) {
  for (QObject* child : widget.children()) {
    if (auto* attached = dynamic_cast<AttachedClock*>(child)) return attached;
  }
  return nullptr;
}

}  // namespace

void UIClock::attach(QWidget& widget, std::shared_ptr<const UIClock> clock) {
  delete attachedTo(widget);
  if (clock) new AttachedClock(widget, std::move(clock));
}

const UIClock& UIClock::of(const QWidget& widget) {
  for (const QWidget* w = &widget; w; w = w->parentWidget()) {
    if (const AttachedClock* attached = attachedTo(*w)) return attached->clock();
  }
  static const SteadyUIClock steady;
  return steady;
}

}  // namespace corv::ui
