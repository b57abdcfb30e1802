#pragma once
// Work that a control does "on the next turn of the event loop": actions and delegate
// messages are never sent from inside the event handler that caused them.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

namespace corv::ui {

// Runs `work` from the event loop once the current event has been handled, unless
// `context` is destroyed first.
inline void performLater(QObject* context, std::function<void()> work) {
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// Sends a control's action to its target on the next turn of the event loop, with the
// control as argument: nothing is sent without a target or an action, or when the target
// or the control is gone by then.
template <typename Sender>
void sendActionLater(QObject* target, Sender* sender, const std::function<void(Sender*)>& action) {
  if (!target || !action) return;
  QPointer<Sender> self(sender);
  performLater(target, [self, action] {
    if (self) action(self);
  });
}

}  // namespace corv::ui
