#pragma once
// An object handed to a widget for everything inside it: kept as one of the widget's
// children, and found from any widget by walking up its parents (across the windows a
// widget parents, such as its popups). The controls' clock and texts travel this way
// from the window that was handed them to the controls inside it.

#include <QObject>
#include <QWidget>
#include <memory>

namespace corv::ui {

template <class T>
class WidgetAttachment : public QObject {
 public:
  // Hands `object` to `widget` in place of one handed before; null takes that one back.
  static void attach(QWidget& widget, std::shared_ptr<const T> object) {
    delete on(widget);
    if (object) new WidgetAttachment(widget, std::move(object));
  }
  // The object handed to the nearest of the widget and its parents; null when none was.
  static const T* find(const QWidget& widget) {
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
      if (const WidgetAttachment* attached = on(*w)) return attached->object_.get();
    }
    return nullptr;
  }

 private:
  WidgetAttachment(QWidget& widget, std::shared_ptr<const T> object) : QObject(&widget), object_(std::move(object)) {}
  static WidgetAttachment* on(const QWidget& widget) {
    for (QObject* child : widget.children()) {
      if (auto* attached = dynamic_cast<WidgetAttachment*>(child)) return attached;
    }
    return nullptr;
  }

  std::shared_ptr<const T> object_;
};

}  // namespace corv::ui
