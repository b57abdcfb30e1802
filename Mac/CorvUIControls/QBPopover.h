#pragma once
// A message bubble shown beside a view of the same window: it sizes itself to the
// message, sits on the side the gravity names with its arrow at the view's middle, and
// shows the message (which may hold links) in an HTML text field.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <mutex>
#include <optional>

#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/UIGeometry.h"

class QBPopover : public QWidget, public CorvaneWebKitTextFieldLinkDelegate {
  Q_OBJECT
 public:
  explicit QBPopover(QWidget* parent = nullptr);

  void setContentHandlingDelegate(QObject* delegate);
  void displayMessage(const QString& message, QWidget* target, int fulcrum = 0, int gravity = 0);
  void hide() { QWidget::hide(); }
  void linkClicked(const QUrl& url) override;

  int fulcrum() const;
  int gravity() const;
  corv::ui::Rect target() const;
  QPainterPath path() const;
  CorvaneWebKitTextField* box() const { return box_; }
  std::optional<QColor> color;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable std::mutex lock_;
  int fulcrum_ = 0;
  int gravity_ = 0;
  corv::ui::Rect target_;
  QPainterPath path_;
  CorvaneWebKitTextField* box_;
};
