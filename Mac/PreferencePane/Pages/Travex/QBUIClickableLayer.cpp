/*
 * Turns the mouse events a host view forwards into hover, press and release of one painted area.
 * The outer methods filter by enabled state and hit test, then call the virtual mouseEntered(),
 * mouseExited(), mouseDown() and mouseUp(), which subclasses can extend. Hover only swaps the
 * background colour kept here; the caller has to repaint.
 */
#include "Mac/PreferencePane/Pages/Travex/QBUIClickableLayer.h"

#include <QPainter>
#include <QTimer>

#include "Mac/PreferencePane/Pages/Travex/UnflippedGeometry.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBUIMonitorConfiguration";
}

QBUIClickableLayer::QBUIClickableLayer() { setEnabled(true); }

bool QBUIClickableLayer::hitTest(QPointF position) const { return unflipped::containsPoint(frame_, position); }

void QBUIClickableLayer::outerMouseMoved(QPointF position) {
  if (!enabled_) return;
  const bool over = hitTest(position);
  // Only arms when no enter event came first; the hover then starts with the next move, even if
  // the pointer is already over the layer.
  if (!outerMouseInside_) {
    paneLog(kTag, 3, "-- outer mouse inside flag not yet set, setting it");
    outerMouseInside_ = true;
    return;
  }
  if (over && !mouseInside_) {
    mouseInside_ = true;
    mouseEntered();
  } else if (!over && mouseInside_) {
    mouseInside_ = false;
    mouseExited();
  } else if (over) {
    paneLog(kTag, 3, "-- mouse is already inside clickable layer");
  }
}

void QBUIClickableLayer::outerMouseEntered(QPointF) {
  if (enabled_) outerMouseInside_ = true;
}

void QBUIClickableLayer::outerMouseExited(QPointF) {
  if (!enabled_) return;
  outerMouseInside_ = false;
  if (!mouseInside_) return;
  mouseInside_ = false;
  mouseExited();
}

void QBUIClickableLayer::outerMouseDown(QPointF position) {
  if (enabled_ && hitTest(position)) mouseDown();
}

void QBUIClickableLayer::outerMouseUp(QPointF position) {
  if (enabled_ && hitTest(position)) mouseUp();
}

void QBUIClickableLayer::mouseEntered() {
  paneLog(kTag, 3, "==> entered clickable layer");
  backgroundColor_ = hoveredBackgroundColor_;
}

void QBUIClickableLayer::mouseExited() {
  paneLog(kTag, 3, "==> exited clickable layer");
  backgroundColor_ = unhoveredBackgroundColor_;
}

void QBUIClickableLayer::mouseDown() { cursorIsInBoundsOnMouseDown_ = true; }

void QBUIClickableLayer::mouseUp() {
  if (cursorIsInBoundsOnMouseDown_ && target_ && action_) {
    // The target is the timer's context, so the call is dropped if the target dies first, and the
    // QPointer covers the layer itself. The copied action is unaffected by a later setAction().
    QTimer::singleShot(0, target_.data(), [self = QPointer<QBUIClickableLayer>(this), action = action_] {
      if (self) action(self.data());
    });
  }
  cursorIsInBoundsOnMouseDown_ = false;
}

void QBUIClickableLayer::setUnhoveredBackgroundColor(std::optional<QColor> color) {
  unhoveredBackgroundColor_ = std::move(color);
  // While hovered, the new colour waits for mouseExited().
  if (!mouseInside_) backgroundColor_ = unhoveredBackgroundColor_;
}

void QBUIClickableLayer::paint(QPainter& painter, const QRectF& widgetRect) const {
  if (backgroundColor_) painter.fillRect(widgetRect, *backgroundColor_);
}

}  // namespace prefpane
