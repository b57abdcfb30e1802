/*
 * Draws a round hotspot and reports entering, leaving and clicking to its delegate, all judged on
 * the circle of the current state. Pointer moves and setSelected change the flags that state()
 * reads, and updateLayers then works out the look and starts the fill animation. paintEvent takes
 * radius and border from look_ but the fill from shownFill_, the animated colour.
 */
#include "Mac/CorvUIControls/CorvaneRoundHotspotView.h"

#include <QPainter>
#include <cmath>

CorvaneRoundHotspotView::CorvaneRoundHotspotView(QWidget* parent) : CorvaneHotspotProtocol(parent) {
  setHoverable(true);
  // The huge area covers the view at whatever size it gets; the circle test in the handlers
  // decides what counts as a hit.
  addTrackingArea(corv::ui::Rect{0, 0, 1e9, 1e9});
  styleSheet_ = QBStyleSheet::styleSheetForKey(QStringLiteral("defaultStyleSheet"));
  fillAnimation_.setDuration(200);
  connect(&fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownFill_ = value.value<QColor>();
    update();
  });
  // Also runs the first updateLayers, so the sheet must be loaded and the animation connected by
  // now.
  setBorderColor(styleSheet_ ? styleSheet_->hotSpotColorBorder() : std::nullopt);
}

CorvaneRoundHotspotView::State CorvaneRoundHotspotView::state() const {
  if (selected_) return State::Selected;
  if (hovering_ && hoverable_) return State::Hovered;
  return State::Rest;
}

// The hit circle changes with the state. With a rest diameter of 10 and a hover diameter of 14, a
// hoverable spot is entered within 5 of its centre and left beyond 7, which keeps it from
// flickering at the edge. Without a sheet the diameter is 0.
corv::ui::Rect CorvaneRoundHotspotView::getOvalRect() const {
  std::optional<double> diameter;
  if (styleSheet_) {
    switch (state()) {
      case State::Selected: diameter = styleSheet_->hotSpotDiameterSelected(); break;
      case State::Hovered: diameter = styleSheet_->hotSpotDiameterHover(); break;
      case State::Rest: diameter = styleSheet_->hotSpotDiameter(); break;
    }
  }
  return corv::ui::hotspotOvalRect({double(width()), double(height())}, static_cast<float>(diameter.value_or(0)));
}

void CorvaneRoundHotspotView::setSelected(bool selected) {
  selected_ = selected;
  updateLayers();
}

void CorvaneRoundHotspotView::setBorderColor(const std::optional<QColor>& color) {
  borderColor_ = color;
  updateLayers();
}

void CorvaneRoundHotspotView::updateLayers() {
  ++layerUpdates_;
  std::optional<QColor> fill;
  if (styleSheet_) {
    switch (state()) {
      case State::Selected: fill = styleSheet_->hotSpotColorSelected(); break;
      case State::Hovered: fill = styleSheet_->hotSpotColorHover(); break;
      case State::Rest: fill = styleSheet_->hotSpotColorDefault(); break;
    }
  }
  look_.cornerRadius = std::round(static_cast<float>(getOvalRect().width) * 0.5f);
  look_.fill = fill;
  look_.border = borderColor_;
  look_.borderWidth = styleSheet_ ? static_cast<float>(styleSheet_->hotSpotBorderWidth().value_or(0)) : 0.0f;
  fillAnimation_.stop();
  // Starting from the colour now on screen lets a change in mid-animation go on without a jump.
  // The first run has no valid colour yet and starts transparent.
  fillAnimation_.setStartValue(shownFill_.isValid() ? shownFill_ : QColor(0, 0, 0, 0));
  fillAnimation_.setEndValue(fill.value_or(QColor(0, 0, 0, 0)));
  fillAnimation_.start();
  update();
}

void CorvaneRoundHotspotView::mouseMovedInTrackingArea(const corv::ui::Point& point) {
  const bool inside = corv::ui::hotspotCircleContains(getOvalRect(), point);
  if (inside && !hovering_) {
    // Set before updateLayers, which picks the look through state(). The delegate hears of each
    // crossing even when the spot is not hoverable.
    hovering_ = true;
    if (hoverable_) updateLayers();
    notifyDelegateHotspotEntered();
  } else if (!inside && hovering_) {
    hovering_ = false;
    if (hoverable_) updateLayers();
    notifyDelegateHotspotExited();
  }
}

void CorvaneRoundHotspotView::mouseExitedTrackingArea() {
  // A pointer that crossed only the corners never entered the circle, so no exit is reported for
  // it.
  if (!hovering_) return;
  hovering_ = false;
  if (hoverable_) updateLayers();
  notifyDelegateHotspotExited();
}

bool CorvaneRoundHotspotView::wantsPointingHand(const corv::ui::Point& point) const {
  return hoverable_ && corv::ui::hotspotCircleContains(getOvalRect(), point);
}

void CorvaneRoundHotspotView::acceptedClick(const corv::ui::Point& point) {
  if (!corv::ui::hotspotCircleContains(getOvalRect(), point)) return;
  // The delegate is told before selected_ changes, so during the callback the spot still has its
  // earlier state.
  notifyDelegateHotspotSelected();
  setSelected(true);
}

void CorvaneRoundHotspotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inner layer: the bounds less 2 points each side, rounded by the state's radius.
  const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
  const double radius = std::min(look_.cornerRadius, std::min(inner.width(), inner.height()) / 2);
  if (shownFill_.isValid() && shownFill_.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(shownFill_);
    painter.drawRoundedRect(inner, radius, radius);
  }
  if (look_.border && look_.borderWidth > 0) {
    // The line is centred on its path, so the path moves in by half the width: a border of 2 on
    // radius 8 is drawn 1 point inside with radius 7.
    const double half = look_.borderWidth / 2;
    painter.setPen(QPen(*look_.border, look_.borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                            std::max(0.0, radius - half));
  }
}
