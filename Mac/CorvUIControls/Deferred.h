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

}  // namespace corv::ui
