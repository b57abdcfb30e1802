#include "Mac/CorvUIControls/RMSkinnedView.h"

#include <QPainter>

RMSkinnedView::RMSkinnedView(QWidget* parent) : QWidget(parent) {}

void RMSkinnedView::awakeFromNib() {
  if (useSkin_) setStyleSheet(QBStyleSheet::styleSheetForView(this));
}

void RMSkinnedView::setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) {
  styleSheet_ = std::move(sheet);
  if (!styleSheet_ || !styleSheet_->noStyle()) applyStyle();
}

void RMSkinnedView::applyStyle() {
  if (colorOverride_) {
    setColor(colorOverride_);
  } else if (!styleSheet_) {
    setColor(std::nullopt);
  } else {
    setColor(usingAlternateBackground_ ? styleSheet_->backgroundColorAlternate() : styleSheet_->backgroundColorMain());
  }
}

void RMSkinnedView::setColor(std::optional<QColor> color) {
  color_ = std::move(color);
  setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
  update();
}

void RMSkinnedView::setColorOverride(std::optional<QColor> color) {
  colorOverride_ = std::move(color);
  applyStyle();
}

bool RMSkinnedView::isOpaque() const { return color_ && color_->alphaF() == 1.0f; }

void RMSkinnedView::paintEvent(QPaintEvent*) {
  if (!color_) return;
  QPainter painter(this);
  painter.fillRect(rect(), *color_);
}
