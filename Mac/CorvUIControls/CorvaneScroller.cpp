/*
 * Paints a scroll bar as two flat rectangles whose places come from the widget style and whose
 * thickness comes from the style sheet. A colour set on the scroller wins over the sheet's, and a
 * part with neither is not painted. The setters schedule the repaint themselves.
 */
#include "Mac/CorvUIControls/CorvaneScroller.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "Mac/CorvUIControls/ThinBarGeometry.h"

using corv::ui::fromQt;
using corv::ui::toQt;

CorvaneScroller::CorvaneScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void CorvaneScroller::awakeFromNib() { setStyleSheet(QBStyleSheet::styleSheetForView(this)); }

void CorvaneScroller::setKnobColor(std::optional<QColor> color) {
  knobColor_ = std::move(color);
  update();
}

void CorvaneScroller::setSlotColor(std::optional<QColor> color) {
  slotColor_ = std::move(color);
  update();
}

// Hides QWidget's setStyleSheet, which takes Qt style sheet text; through a QWidget pointer the Qt
// one is called.
void CorvaneScroller::setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) {
  styleSheet_ = std::move(sheet);
  update();
}

void CorvaneScroller::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
  const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  // Without a sheet, or with a sheet that gives no width, the thickness passed on is 0.
  const float width = styleSheet_ && styleSheet_->scrollerWidth() ? static_cast<float>(*styleSheet_->scrollerWidth()) : 0.0f;
  const std::optional<QColor> knobFill = knobColor_ ? knobColor_ : (styleSheet_ ? styleSheet_->scrollerKnobColor() : std::nullopt);
  const std::optional<QColor> slotFill = slotColor_ ? slotColor_ : (styleSheet_ ? styleSheet_->scrollerSlotColor() : std::nullopt);
  const double h = height();
  QPainter painter(this);
  // The track goes first because the knob lies over it. Both conversions need the same widget
  // height.
  if (slotFill) painter.fillRect(toQt(corv::ui::scrollerTrackRect(fromQt(QRectF(groove), h), width), h), *slotFill);
  if (knobFill && knob.isValid())
    painter.fillRect(toQt(corv::ui::scrollerKnobRect(fromQt(QRectF(knob), h), width), h), *knobFill);
}
