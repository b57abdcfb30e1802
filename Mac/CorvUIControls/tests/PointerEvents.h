#pragma once
// The pointer entering and leaving a widget, delivered directly.

#include <QApplication>
#include <QEnterEvent>

inline void sendEnter(QWidget* widget, QPointF at = {2, 2}) {
  QEnterEvent event(at, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}
