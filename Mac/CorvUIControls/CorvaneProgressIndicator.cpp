/*
 * Draws the busy and progress displays with QPainter, turning the spinners by a RotationAnimation
 * that repaints its view at each new value. A spinner is animating while it holds a running
 * rotation_; stopping destroys that object, and a paint without it draws the arc unturned. Shapes
 * are worked out ahead of painting: the ring fixes its diameter once, while the bar and the small
 * arc rebuild their paths when their size or thickness changes. The bar's value stays out of its
 * path and acts only as a clip during painting.
 */
#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"

#include <QPainter>
#include <numbers>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/ProgressGeometry.h"

using corv::ui::Size;

// Both end values are doubles, so the angle is interpolated in fractions of a degree. With the
// default linear easing, 300 ms into a turn the angle is 90, or 270 when starting from the full
// turn. The view is the parent, but the spinners hold the object in a unique_ptr, which destroys
// it before the view deletes its remaining children.
RotationAnimation::RotationAnimation(QWidget* view, bool fromFullTurn) : QVariantAnimation(view) {
  setStartValue(fromFullTurn ? 360.0 : 0.0);
  setEndValue(fromFullTurn ? 0.0 : 360.0);
  setDuration(1200);
  setLoopCount(-1);
  QObject::connect(this, &QVariantAnimation::valueChanged, view, [view] { view->update(); });
}

// ---- ring spinner

CorvaneProgressIndicator::CorvaneProgressIndicator(QWidget* parent) : QWidget(parent) {}

CorvaneProgressIndicator::CorvaneProgressIndicator(const QRect& frame, double lineWidth, bool style, QWidget* parent)
    : QWidget(parent), newStyle(style), lineWidthInPixels(lineWidth) {
  setGeometry(frame);
  buildLayers();
}

void CorvaneProgressIndicator::awakeFromNib() { buildLayers(); }

// Takes effect once: later changes to the width, newStyle or lineWidthInPixels do not alter a ring
// already built, because painting uses the values copied here.
void CorvaneProgressIndicator::buildLayers() {
  if (hasLayers()) return;
  diameter_ = corv::ui::ringSpinnerDiameter(width(), newStyle);
  builtNewStyle_ = newStyle;
  builtLineWidth_ = lineWidthInPixels;
  update();
}

void CorvaneProgressIndicator::startAnimating() {
  // Before the ring is built there is nothing to turn, so the call does nothing and isAnimating
  // stays false.
  if (!hasLayers()) return;
  // The ring turns from a full turn back to none, replacing a running turn.
  rotation_ = std::make_unique<RotationAnimation>(this, true);
  rotation_->start();
}

void CorvaneProgressIndicator::stopAnimating() { rotation_.reset(); }

bool CorvaneProgressIndicator::isAnimating() const {
  return rotation_ && rotation_->state() == QAbstractAnimation::Running;
}

void CorvaneProgressIndicator::paintEvent(QPaintEvent*) {
  if (!diameter_) return;
  // Looked up at the first paint if none was set, then kept for later paints.
  if (!styleSheet) styleSheet = QBStyleSheet::styleSheetForView(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  // Qt rotates clockwise for positive angles, hence the minus. As the angle falls from 360 to 0
  // the ring turns clockwise on screen.
  if (rotation_) painter.rotate(-rotation_->angle());
  const double d = *diameter_;
  const QRectF circle(-d / 2, -d / 2, d, d);
  // drawArc counts in sixteenths of a degree: shares 0.75 to 1.0 become a start of 4320 and a span
  // of 1440. Flat caps keep the arc and the track from running over each other's ends. A missing
  // colour skips the stroke.
  auto stroke = [&](const std::optional<QColor>& colour, double lineWidth, double from, double to) {
    if (!colour) return;
    QPen pen(*colour, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Stroke start and end as shares of the circle, counter-clockwise from the right.
    painter.drawArc(circle, static_cast<int>(from * 360 * 16), static_cast<int>((to - from) * 360 * 16));
  };
  if (!builtNewStyle_)
    stroke(styleSheet ? styleSheet->progressIndicatorBackgroundColor() : std::nullopt, builtLineWidth_, 0.75, 1.0);
  stroke(styleSheet ? styleSheet->progressIndicatorForegroundColor() : std::nullopt, arcLineWidth(), 0.0, 0.75);
}

// ---- progress bar

CVUIProgressIndicator::CVUIProgressIndicator(QWidget* parent) : QWidget(parent) {}

// Zero counts as unset here, so a thickness or maximum of 0 is replaced. The maximum is filled in
// before the value is compared with it.
void CVUIProgressIndicator::awakeFromNib() {
  if (thickness_ == 0) thickness_ = 4.0;
  if (max_ == 0) max_ = 1.0;
  if (value_ > max_) setValue(max_);
  if (!color_) color_ = CorvaneAdditions::ostrelBlack();
  if (!highlight_) highlight_ = CorvaneAdditions::ostrelCiano();
  if (!background_) background_ = CorvaneAdditions::ostrelMediumGray();
  setup();
}

// The limits must be set first: while both are still 0, setValue(0.4) stores 0. setMin and setMax
// do not clamp a value already stored. If the limits cross, the maximum wins.
void CVUIProgressIndicator::setValue(double value) {
  value_ = std::min(std::max(value, min_), max_);
  update();
}

double CVUIProgressIndicator::cornerRadius() const { return corv::ui::progressBarCornerRadius(radius_, thickness_); }

// The path depends on size, margin, thickness and radius, so a change to any of them has to come
// through here; value and colour changes only need a repaint.
void CVUIProgressIndicator::setup() {
  const Size bounds{double(width()), double(height())};
  path_ = QPainterPath();
  const double r = cornerRadius();
  path_.addRoundedRect(corv::ui::toQt(corv::ui::progressBarRect(bounds, margin_, thickness_), height()), r, r);
  update();
}

double CVUIProgressIndicator::fillEdge() const {
  return corv::ui::progressFillEdge({double(width()), double(height())}, margin_,
                                    corv::ui::progressFraction(value_, min_, max_));
}

void CVUIProgressIndicator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setup();
}

void CVUIProgressIndicator::paintEvent(QPaintEvent*) {
  if (width() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (background_) painter.fillPath(path_, *background_);
  const auto& fill = active_ ? highlight_ : color_;
  if (!fill) return;
  painter.save();
  // The whole bar is filled again but clipped at the fill edge, so the left end keeps its rounded
  // corners, the fill ends in a straight cut, and the background shows beyond it.
  painter.setClipRect(QRectF(0, 0, fillEdge(), height()));
  painter.fillPath(path_, *fill);
  painter.restore();
}

// ---- small arc spinner

QBInnerSpinner::QBInnerSpinner(const QRect& frame, double thickness, QWidget* parent)
    : QWidget(parent), thickness_(thickness) {
  setGeometry(frame);
  setup();
}

void QBInnerSpinner::setup() {
  // Cleared first so that a size with no usable radius leaves no old arc behind; paintEvent then
  // draws nothing.
  path_.reset();
  const double w = width(), h = height();
  const auto radius = corv::ui::innerSpinnerRadius(w, thickness_);
  if (!radius) return;
  // From 0 to 270 degrees anticlockwise (bottom-up), so a quarter stays open; drawn
  // flipped into Qt's coordinates.
  QPainterPath arc;
  // Centred in the widget: 20 by 20 with a radius of 8 gives a box at 2, 2 with sides of 16.
  const QRectF box(w / 2 - *radius, h / 2 - *radius, 2 * *radius, 2 * *radius);
  // Without this move, arcTo would first draw a line from the path's origin to the start of the
  // arc.
  arc.arcMoveTo(box, 0);
  arc.arcTo(box, 0, 270);
  path_ = arc;
  update();
}

void QBInnerSpinner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setup();
}

void QBInnerSpinner::start() {
  if (isAnimating()) stop();
  rotation_ = std::make_unique<RotationAnimation>(this, false);
  rotation_->start();
}

void QBInnerSpinner::stop() { rotation_.reset(); }

bool QBInnerSpinner::isAnimating() const { return rotation_ && rotation_->state() == QAbstractAnimation::Running; }

void QBInnerSpinner::paintEvent(QPaintEvent*) {
  if (!path_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The path is in widget coordinates, so the origin moves to the centre for the turn and back
  // before drawing. The angle rises from 0 to 360 here, which turns the arc anticlockwise.
  painter.translate(width() / 2.0, height() / 2.0);
  if (rotation_) painter.rotate(-rotation_->angle());
  painter.translate(-width() / 2.0, -height() / 2.0);
  QPen pen(CorvaneAdditions::ostrelCiano(), thickness_);
  painter.setPen(pen);
  painter.drawPath(*path_);
}

QBSpinner::QBSpinner(const QRect& frame, double thickness, QWidget* parent) : QWidget(parent), thickness_(thickness) {
  // Set before the inner spinner is made, so that rect() has the final size. Qt holds back the
  // resize event of a hidden widget until it is shown, by which time inner_ exists.
  setGeometry(frame);
  inner_ = new QBInnerSpinner(rect(), thickness, this);
  setThickness(thickness);
}

void QBSpinner::setThickness(double thickness) {
  thickness_ = thickness;
  inner_->setThickness(thickness);
}

void QBSpinner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizing the inner spinner makes it rebuild its arc for the new size.
  inner_->setGeometry(rect());
}

void QBSpinner::start() {
  inner_->start();
  show();
}

void QBSpinner::stop() {
  // Hidden before the rotation ends, so the arc is not seen jumping back to its unturned position.
  hide();
  inner_->stop();
}
