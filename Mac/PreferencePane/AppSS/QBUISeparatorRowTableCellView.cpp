/*
 * Builds a row with at most one child widget, the line, made in the constructor and kept as wide
 * as the row by resizeEvent.
 */
#include "Mac/PreferencePane/AppSS/QBUISeparatorRowTableCellView.h"

#include <QResizeEvent>

#include "Mac/PreferencePane/AppSS/AppCellPalette.h"

QBUISeparatorRowTableCellView::QBUISeparatorRowTableCellView(const QRect& frame, double offset, QWidget* parent)
    : QWidget(parent) {
  setGeometry(frame);
  if (offset < 0) return;
  line_ = new QWidget(this);
  line_->setGeometry(0, static_cast<int>(offset), frame.width(), 1);
  // Without this the child would not paint its palette's Window colour.
  line_->setAutoFillBackground(true);
  QPalette palette = line_->palette();
  palette.setColor(QPalette::Window, prefpane::appcells::separatorLine());
  line_->setPalette(palette);
}

void QBUISeparatorRowTableCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (line_) line_->resize(event->size().width(), 1);
}
