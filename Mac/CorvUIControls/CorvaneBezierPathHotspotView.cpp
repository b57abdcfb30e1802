/*
 * Strokes a rounded outline in a current colour that hover, selection and reset switch between the
 * enabled and hover colours. Setters for shape, line width and enabled colour rebuild the cached
 * path, which painting then only transforms and draws. Hover and clicks are reported to the
 * delegate, which may change the view's state during the call.
 */
#include "Mac/CorvUIControls/CorvaneBezierPathHotspotView.h"

#include <QPainter>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

CorvaneBezierPathHotspotView::CorvaneBezierPathHotspotView(QWidget* parent) : CorvaneHotspotProtocol(parent) {}

void CorvaneBezierPathHotspotView::awakeFromNib() {
  if (lineWidth_ == 0) setLineWidth(3.0);
  if (!shape_) setShape(QStringLiteral("0px:0px:0px:0px"));
  if (!enabledColor) setEnabledColor(CorvaneAdditions::ostrelWhite());
  if (!disabledColor) disabledColor = CorvaneAdditions::ostrelDarkGray();
  if (!hoverColor) hoverColor = CorvaneAdditions::ostrelCiano();
  // Needed even when the enabled colour was already set, since the setter that would have reset
  // the view was then skipped.
  resetHotspot();
  addTrackingArea(corv::ui::hotspotTrackingRect({double(width()), double(height())}, insetOffsetForTrackingArea));
  update();
}

void CorvaneBezierPathHotspotView::resetHotspot() {
  setHoverable(true);
  setSelected(false);
  // Set directly because deselecting a view that is not selected returns early without touching
  // the colour.
  currentColor_ = enabledColor;
  update();
}

void CorvaneBezierPathHotspotView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  currentColor_ = selected ? hoverColor : enabledColor;
  update();
}

void CorvaneBezierPathHotspotView::setHoverable(bool hoverable) {
  if (!hoverable) {
    // Runs while the old flag still holds, so a hovered view gets its resting colour back before
    // hovering is switched off.
    mouseExited();
    hovering_ = false;
  }
  hoverable_ = hoverable;
}

void CorvaneBezierPathHotspotView::setEnabledColor(const QColor& color) {
  enabledColor = color;
  resetHotspot();
  rebuildPath();
}

void CorvaneBezierPathHotspotView::setLineWidth(double width) {
  lineWidth_ = width;
  rebuildPath();
}

void CorvaneBezierPathHotspotView::setShape(const std::optional<QString>& shape) {
  shape_ = shape;
  rebuildPath();
}

// Uses the size and rotation angle of this moment; later changes to either show only after another
// rebuild.
void CorvaneBezierPathHotspotView::rebuildPath() {
  path_.reset();
  if (!shape_ || shape_->isEmpty()) {
    // The setter calls back into this method, once only, because the default shape is not empty.
    setShape(QStringLiteral("0px:0px:0px:0px"));
    return;
  }
  path_ = corv::ui::hotspotOutline(*shape_, {double(width()), double(height())}, lineWidth_);
  if (path_) {
    pathRotation_ = rotationAngle;
    update();
  }
}

void CorvaneBezierPathHotspotView::mouseExited() {
  if (!hovering_) return;
  hovering_ = false;
  if (hoverable_) {
    currentColor_ = enabledColor;
    update();
  }
  notifyDelegateHotspotExited();
}

void CorvaneBezierPathHotspotView::mouseEnteredTrackingArea() {
  if (!hoverable_ || hovering_) return;
  hovering_ = true;
  notifyDelegateHotspotEntered();
  // Checked again because the delegate may have switched hovering off while being told.
  if (hoverable_) {
    currentColor_ = hoverColor;
    update();
  }
}

void CorvaneBezierPathHotspotView::acceptedClick(const corv::ui::Point&) {
  if (!hoverable_) return;
  // The delegate hears first, so a reset it makes during the call is followed by the selection and
  // does not undo it.
  notifyDelegateHotspotSelected();
  setSelected(true);
}

void CorvaneBezierPathHotspotView::paintEvent(QPaintEvent*) {
  if (!path_ || !currentColor_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline is built bottom-up; flip it, then turn it about the view's centre
  // (counter-clockwise for a positive angle, as seen on screen).
  painter.translate(width() / 2.0, height() / 2.0);
  // Negated because QPainter turns clockwise for positive angles.
  painter.rotate(-pathRotation_);
  painter.translate(-width() / 2.0, -height() / 2.0);
  // Added last, so it acts on the path first: in a view 40 high, y 0 of the outline goes to 40,
  // the bottom, before the turn.
  painter.setTransform(QTransform(1, 0, 0, -1, 0, height()), true);
  painter.setPen(QPen(*currentColor_, lineWidth_));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(*path_);
}
