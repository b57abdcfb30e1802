#pragma once
// A message bubble shown beside a view of the same window: it sizes itself to the
// message, sits on the side the gravity names with its arrow at the view's middle, and
// shows the message (which may hold links) in an HTML text field; its links open with the
// system opener it is made with, unless a content delegate takes them.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <mutex>
#include <optional>

#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/UIGeometry.h"

namespace corv::ui {
class SystemLinks;
}

class QBPopover : public QWidget, public CorvaneWebKitTextFieldLinkDelegate {
  Q_OBJECT
 public:
  // `links` outlives the popover.
  explicit QBPopover(const corv::ui::SystemLinks& links, QWidget* parent = nullptr);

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
  const corv::ui::SystemLinks& links_;
};
