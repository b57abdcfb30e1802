#pragma once
// The small round delete button of a profile row: a disc with an X, painted. A press darkens
// the disc; the release sends the action once, on a later turn of the loop, wherever the
// pointer was released.

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QBUIInternalDeleteButton : public QAbstractButton {
 public:
  static constexpr double kXSize = 9;
  static constexpr double kXLineWidth = 2.5;

  QBUIInternalDeleteButton(const QRect& frame, std::function<void(QBUIInternalDeleteButton*)> action,
                           QWidget* parent = nullptr);

  double cornerRadius() const { return width() * 0.5 + 0.5; }
  void setColor(const QColor& color);
  void setXColor(const QColor& color);
  const std::optional<QColor>& color() const { return disc_; }
  const QColor& xColor() const { return x_; }
  void setHiddenWithoutAnimating(bool hidden) { setHidden(hidden); }
  // Times the action was sent.
  int actionsSent() const { return actionsSent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(QBUIInternalDeleteButton*)> action_;
  std::optional<QColor> disc_;
  QColor x_;
  int actionsSent_ = 0;
};
