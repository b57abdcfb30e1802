#pragma once
// Watches the application's events of some types before they reach their receivers,
// without taking them: every event still goes on to its normal receiver. One event may
// be seen more than once on its way (window, widget, parents); handlers are written to
// act once and stop the monitor when they act.

#include <QEvent>
#include <QObject>
#include <functional>
#include <set>

namespace corv::ui {

class LocalEventMonitor : public QObject {
 public:
  LocalEventMonitor(std::set<QEvent::Type> types, std::function<void(QEvent* event)> handler);
  ~LocalEventMonitor() override;

  // Stops watching; safe from inside the handler. The object is deleted later.
  void remove();

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  std::set<QEvent::Type> types_;
  std::function<void(QEvent*)> handler_;
  bool active_ = true;
};

}  // namespace corv::ui
