/*
 * Holds an optional colour and asks for a repaint on each change; without one, only the base class
 * paints.
 */
#include "Mac/PreferencePane/Backup/ColorView.h"

#include <QPainter>

namespace prefpane {

void ColorView::setColor(const std::optional<QColor>& color) {
  color_ = color;
  update();
}

void ColorView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!color_) return;
  QPainter painter(this);
  painter.fillRect(rect(), *color_);
}

}  // namespace prefpane
