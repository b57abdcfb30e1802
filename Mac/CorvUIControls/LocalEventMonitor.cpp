/*
 * Filters events on the application object and calls the handler for the chosen types until
 * remove() is called. remove() ends in deleteLater(), so a monitor must be created with new.
 */
#include "Mac/CorvUIControls/LocalEventMonitor.h"

#include <QCoreApplication>

namespace corv::ui {

LocalEventMonitor::LocalEventMonitor(std::set<QEvent::Type> types, std::function<void(QEvent*)> handler)
    : types_(std::move(types)), handler_(std::move(handler)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

LocalEventMonitor::~LocalEventMonitor() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void LocalEventMonitor::remove() {
  // A second call must not touch an object already waiting for deletion.
  if (!active_) return;
  active_ = false;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  handler_ = nullptr;
  deleteLater();
}

bool LocalEventMonitor::eventFilter(QObject*, QEvent* event) {
  if (active_ && types_.count(event->type())) {
    // The handler may remove the monitor: keep it callable until it returns.
    auto handler = handler_;
    handler(event);
  }
  // False lets the event travel on to its receiver.
  return false;
}

}  // namespace corv::ui
