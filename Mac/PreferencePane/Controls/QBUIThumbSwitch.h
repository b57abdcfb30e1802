#pragma once
// An on/off switch with a knob that slides along a rail: a click on the rail, or a click
// without moving, toggles it; a drag leaves it on when the knob ends at or past the middle.
// Only the user's changes send the action (on a later turn, the switch as argument). The
// knob slides in a quarter second over the whole rail, less over part of it.

#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <functional>

class QBUIThumbSwitch : public QWidget {
 public:
  static constexpr double kKnobInset = 10.5;  // knob centre from the rail's ends
  static constexpr double kKnobSize = 13;
  static constexpr double kFullSlideSeconds = 0.25;

  explicit QBUIThumbSwitch(QWidget* parent = nullptr);

  std::int64_t state() const { return state_; }
  void setState(std::int64_t state) { setStateShouldAnimateStateChange(state, true); }
  void setStateShouldAnimateStateChange(std::int64_t state, bool animate);
  void setEnabled(bool enabled);
  void setAction(std::function<void(QBUIThumbSwitch*)> action) { action_ = std::move(action); }

  QPointF leftmostPosition() const { return {kKnobInset, kKnobInset}; }
  QPointF rightmostPosition() const { return {width() - kKnobInset, kKnobInset}; }
  // Where the knob's centre is, and where it is sliding to.
  QPointF knobPosition() const { return knob_; }
  QPointF knobTarget() const { return target_; }
  QString knobImageName() const { return knobImage_; }
  // The length of the last slide, in seconds (0 without animation).
  double lastSlideSeconds() const { return lastSlideSeconds_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF knobFrame() const;

  std::int64_t state_ = 0;
  QPointF knob_;
  QPointF target_;
  QString knobImage_;
  QPointF mouseDown_;
  QPointF knobAtMouseDown_;
  QPointF mouse_;
  bool userClickedOnRail_ = false;
  double lastSlideSeconds_ = 0;
  QVariantAnimation slide_;
  std::function<void(QBUIThumbSwitch*)> action_;
};
