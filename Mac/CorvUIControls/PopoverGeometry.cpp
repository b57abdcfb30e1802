/*
 * Measures a message and works out its bubble as plain numbers, without touching a widget. The
 * calls build on each other: popoverTextWidth() gives the width, sizeWithAttributesForFixedWidth()
 * the height at that width, and popoverLayout() turns both into frame, text box and outline.
 */
#include "Mac/CorvUIControls/PopoverGeometry.h"

#include <QTextLayout>
#include <cmath>

#include "Mac/CorvUIControls/AttributedString.h"

namespace corv::ui {

PopoverLayout popoverLayout(const Size& text, const Rect& target, int fulcrum, int gravity) {
  PopoverLayout layout;
  const double w = text.width, h = text.height;
  const double W = w + 36, H = h + 20;
  const double x = gravity == 0 ? target.x + target.width : target.x - w;
  const double c = target.height / 2;
  double a = c;
  if (fulcrum == 1) a = H / 2;
  if (fulcrum == 0) a = H - c;
  // Subtracting a keeps the arrow tip at the target's middle whatever the fulcrum. For a target at
  // y 50, 30 high, and a bubble 40 high, fulcrum 1 gives a = 20 and y = 45; fulcrum 0 gives a = 25
  // and y = 40, so the tops align at 80; other values align the bottoms at 50.
  layout.frame = Rect{x, target.y + c - a, W, H};
  layout.arrowY = a;
  const double B = gravity == 0 ? 6 : W - 6, T = gravity == 0 ? 0 : W, F = gravity == 0 ? W : 0;
  QPainterPath path;
  path.moveTo(B, 0);
  path.lineTo(F, 0);
  path.lineTo(F, H);
  path.lineTo(B, H);
  path.lineTo(B, a + 6);
  path.lineTo(T, a);
  path.lineTo(B, a - 6);
  path.closeSubpath();
  layout.outline = path;
  layout.box = Rect{gravity == 0 ? 21.0 : 15.0, 10, w + 2, h};
  return layout;
}

Size sizeWithAttributesForFixedWidth(const QString& text, const TextAttributes& attributes,
                                     std::optional<double> lineHeight, double width) {
  const double L = lineHeight.value_or(20);
  QTextLayout layout(text, attributes.font.value_or(QFont()));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  int lines = 0;
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(width, 1.0));
    ++lines;
  }
  layout.endLayout();
  // Only the line count matters, not the font's own line height: three lines at 16.5 make 49.5,
  // rounded up to 50.
  return Size{width, std::ceil(std::max(lines, 1) * L)};
}

double popoverTextWidth(const QString& text, const TextAttributes& attributes) {
  return std::ceil(std::min(AttributedString(text, attributes).size().width(), kPopoverMaxTextWidth));
}

}  // namespace corv::ui
