/*
 * Draws a slider's track and knob from values copied out of the default style sheet, and leaves
 * the tick marks to the platform style. Loading copies two colours and two sizes; a change of the
 * enabled state then swaps just the colours. Painting reads the copies and not the sheet.
 */
#include "Mac/CorvUIControls/CorvaneSliderCell.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "Mac/CorvUIControls/ThinBarGeometry.h"

using corv::ui::fromQt;
using corv::ui::toQt;

CorvaneSliderCell::CorvaneSliderCell(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

// Overwrites whatever the setters stored earlier, even with an empty value where the sheet has
// none. If no sheet is found, the stored values stay.
void CorvaneSliderCell::awakeFromNib() {
  styleSheet_ = QBStyleSheet::styleSheetForKey(QStringLiteral("defaultStyleSheet"));
  if (!styleSheet_) return;
  sliderKnobColor_ = styleSheet_->sliderKnobColor();
  sliderSlotColor_ = styleSheet_->sliderSlotColor();
  sliderWidth_ = styleSheet_->sliderWidth();
  sliderKnobDiameter_ = styleSheet_->sliderKnobDiameter();
}

void CorvaneSliderCell::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && styleSheet_) {
    const bool enabled = isEnabled();
    sliderKnobColor_ = enabled ? styleSheet_->sliderKnobColor() : styleSheet_->sliderKnobDisabledColor();
    sliderSlotColor_ = enabled ? styleSheet_->sliderSlotColor() : styleSheet_->sliderSlotDisabledColor();
  }
  // The base class comes last: its handling of an enabled change schedules the repaint, which then
  // finds the new colours.
  QSlider::changeEvent(event);
}

void CorvaneSliderCell::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const double h = height();
  // Ticks on both sides match neither test, so the track is then placed as if there were none,
  // though the ticks are still drawn below.
  corv::ui::TickMarkPosition ticks = corv::ui::TickMarkPosition::None;
  if (tickPosition() == QSlider::TicksBelow) ticks = corv::ui::TickMarkPosition::Below;
  if (tickPosition() == QSlider::TicksAbove) ticks = corv::ui::TickMarkPosition::Above;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (sliderSlotColor_) {
    const auto track = corv::ui::sliderTrackRect(fromQt(QRectF(groove), h), static_cast<float>(sliderWidth_.value_or(0)), ticks);
    painter.fillRect(toQt(track, h), *sliderSlotColor_);
  }
  if (sliderKnobColor_) {
    const auto knob = corv::ui::sliderKnobRect(fromQt(QRectF(handle), h), sliderKnobDiameter_.value_or(0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(*sliderKnobColor_);
    painter.drawEllipse(toQt(knob, h));
  }
  if (tickPosition() != QSlider::NoTicks) {
    // Tick marks keep the platform's drawing.
    option.subControls = QStyle::SC_SliderTickmarks;
    // With the sub-controls cut down to the tick marks, the style does not paint its own groove
    // and handle over the ones drawn above.
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  }
}
