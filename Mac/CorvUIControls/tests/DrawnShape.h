#pragma once
// Whether a button draws a shape of its own: the colour its parent shows just inside the
// button's left edge against the colour just outside it. A button drawn without its
// background and border shows the same colour on both sides, its title reading as plain text.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <string>

namespace corv::ui::testing {

// Empty when the button's inside differs from its surroundings; otherwise what both show.
inline std::string shapeMissing(const QWidget& button) {
  const QWidget* parent = button.parentWidget();
  if (!parent) return "the button has no parent to be seen against";
  constexpr int kBeside = 4;
  const QRect around = button.geometry().adjusted(-kBeside, 0, 0, 0);
  const QImage shot = const_cast<QWidget*>(parent)->grab(around).toImage();
  const int y = shot.height() / 2;
  const QColor outside = shot.pixelColor(kBeside / 2, y);
  const QColor inside = shot.pixelColor(kBeside + 3, y);
  if (outside != inside) return {};
  return "the button draws nothing of its own: " + inside.name().toStdString() + " inside and outside it";
}

}  // namespace corv::ui::testing
