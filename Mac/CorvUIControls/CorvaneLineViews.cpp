#include "Mac/CorvUIControls/CorvaneLineViews.h"

#include <QEvent>
#include <QPainter>

#include "Mac/CorvUIControls/UIGeometry.h"

using corv::ui::Rect;
using corv::ui::toQt;

CorvaneHorizontalLineView::CorvaneHorizontalLineView(QWidget* parent) : QWidget(parent) {}

void CorvaneHorizontalLineView::awakeFromNib() { setStyleSheet(QBStyleSheet::styleSheetForView(this)); }

void CorvaneHorizontalLineView::setStyleSheet(std::shared_ptr<QBStyleSheet> sheet) {
  styleSheet_ = std::move(sheet);
  update();
}

void CorvaneHorizontalLineView::paintEvent(QPaintEvent*) {
  if (!styleSheet_) return;
  QPainter painter(this);
  const double h = height(), w = width();
  if (auto lower = styleSheet_->backgroundColorDivider()) painter.fillRect(toQt(Rect{0, 0, w, 1}, h), *lower);
  if (auto upper = styleSheet_->backgroundColorDividerAlternate()) painter.fillRect(toQt(Rect{0, 1, w, 1}, h), *upper);
}

CorvaneVerticalLineView::CorvaneVerticalLineView(QWidget* parent) : QWidget(parent) {
  if (parent) viewDidMoveToSuperview();
}

void CorvaneVerticalLineView::setVerticalLineColor(std::optional<QColor> color) {
  verticalLineColor_ = std::move(color);
  update();
}

QSize CorvaneVerticalLineView::sizeHint() const { return QSize(1, QWidget::sizeHint().height()); }

void CorvaneVerticalLineView::viewDidMoveToSuperview() {
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  if (!verticalLineColor_ && styleSheet_) verticalLineColor_ = styleSheet_->backgroundColorDivider();
  update();
}

void CorvaneVerticalLineView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) viewDidMoveToSuperview();
  QWidget::changeEvent(event);
}

void CorvaneVerticalLineView::paintEvent(QPaintEvent*) {
  if (!verticalLineColor_) return;
  QPainter painter(this);
  painter.fillRect(rect(), *verticalLineColor_);
}
