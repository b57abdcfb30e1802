#pragma once
// A painted area of the arrangement editor that reacts to the mouse positions its host
// view forwards (in the view's unflipped coordinates): it is armed by the first move after
// the pointer entered the view, shows its hovered background while the pointer is over it,
// and sends its action to its target on the next turn of the event loop after a press and
// a release over it. While disabled it ignores every forwarded event.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace prefpane {

class QBUIClickableLayer : public QObject {
 public:
  using Action = std::function<void(QBUIClickableLayer*)>;

  QBUIClickableLayer();

  void outerMouseMoved(QPointF position);
  void outerMouseEntered(QPointF position);
  void outerMouseExited(QPointF position);
  void outerMouseDown(QPointF position);
  void outerMouseUp(QPointF position);

  virtual void mouseEntered();
  virtual void mouseExited();
  virtual void mouseDown();
  virtual void mouseUp();

  // The position lies in the layer or in one of its sublayers.
  virtual bool hitTest(QPointF position) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool mouseInside() const { return mouseInside_; }
  bool outerMouseInside() const { return outerMouseInside_; }
  bool cursorIsInBoundsOnMouseDown() const { return cursorIsInBoundsOnMouseDown_; }
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  // No colour: a clear background.
  void setUnhoveredBackgroundColor(std::optional<QColor> color);
  const std::optional<QColor>& unhoveredBackgroundColor() const { return unhoveredBackgroundColor_; }
  void setHoveredBackgroundColor(std::optional<QColor> color) { hoveredBackgroundColor_ = std::move(color); }
  const std::optional<QColor>& hoveredBackgroundColor() const { return hoveredBackgroundColor_; }
  const std::optional<QColor>& backgroundColor() const { return backgroundColor_; }

  // In the superlayer's unflipped coordinates.
  const QRectF& frame() const { return frame_; }
  virtual void setFrame(const QRectF& frame) { frame_ = frame; }

  void setTarget(QObject* target) { target_ = target; }
  QObject* target() const { return target_; }
  void setAction(Action action) { action_ = std::move(action); }

  // Draws the layer into its rectangle of the widget.
  virtual void paint(QPainter& painter, const QRectF& widgetRect) const;

 private:
  bool enabled_ = false;
  bool mouseInside_ = false;
  bool outerMouseInside_ = false;
  bool cursorIsInBoundsOnMouseDown_ = false;
  bool hidden_ = false;
  std::optional<QColor> unhoveredBackgroundColor_;
  std::optional<QColor> hoveredBackgroundColor_;
  std::optional<QColor> backgroundColor_;
  QRectF frame_;
  QPointer<QObject> target_;
  Action action_;
};

}  // namespace prefpane
