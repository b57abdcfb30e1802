#pragma once
// Keeps a view filling its parent: the parent's resizes (a sheet laid out or placed on a
// smaller window after the view moved in) size the view to the parent's rectangle again.
// It belongs to the view and watches that one parent while the view stays in it.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace onboarder {

class ViewFillsParent : public QObject {
 public:
  // Sizes `view` to its parent now and at each of the parent's resizes.
  static void keep(QWidget& view) {
    QWidget* parent = view.parentWidget();
    if (!parent) return;
    view.setGeometry(parent->rect());
    parent->installEventFilter(new ViewFillsParent(view));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && view_ && view_->parentWidget() == watched)
      view_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return QObject::eventFilter(watched, event);
  }

 private:
  explicit ViewFillsParent(QWidget& view) : QObject(&view), view_(&view) {}
  QPointer<QWidget> view_;
};

}  // namespace onboarder
