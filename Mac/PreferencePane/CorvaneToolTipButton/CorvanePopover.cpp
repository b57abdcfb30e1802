#include "Mac/PreferencePane/CorvaneToolTipButton/CorvanePopover.h"

#include <QPainter>
#include <QVBoxLayout>

CorvanePopoverBackgroundView::CorvanePopoverBackgroundView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CorvanePopoverBackgroundView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

CorvanePopoverRootView::CorvanePopoverRootView(QWidget* parent) : QWidget(parent) {}

void CorvanePopoverRootView::showEvent(QShowEvent* event) {
  if (!background_) background_ = new CorvanePopoverBackgroundView(this);
  background_->setGeometry(rect());
  background_->lower();
  background_->show();
  QWidget::showEvent(event);
}

void CorvanePopoverRootView::resizeEvent(QResizeEvent* event) {
  if (background_) background_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

CorvanePopover::CorvanePopover(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("CorvanePopover");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* root = new CorvanePopoverRootView(this);
  layout->addWidget(root);
  controller_.setView(root);
}
