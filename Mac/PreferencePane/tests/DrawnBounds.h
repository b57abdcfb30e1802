#pragma once
// Where a picture lies in a grab of what the window drew: the bounds of the pixels that are
// not the background, and the run of one colour through a point (a key of a keyboard's
// picture, say). Colours count as one while their channels differ by 48 in sum at most (a
// picture's edges blend into what lies behind it).

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace prefpane::testing {

inline bool sameColour(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 48;
}

// The bounds of what is drawn in `area` of `shot` (as far as the shot reaches) other than
// the background its top-left corner shows; empty when nothing is.
inline QRect drawnBounds(const QImage& shot, const QRect& within) {
  const QRect area = within & shot.rect();
  const QColor background = shot.pixelColor(area.topLeft());
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!sameColour(shot.pixelColor(x, y), background)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The rectangle of the colour at `at`: as far as it runs from there to the left and right,
// and up and down.
inline QRect colourRunThrough(const QImage& shot, const QPoint& at) {
  const QColor colour = shot.pixelColor(at);
  const auto along = [&](QPoint step) {
    QPoint p = at;
    while (shot.rect().contains(p + step) && sameColour(shot.pixelColor(p + step), colour)) p += step;
    return p;
  };
  return QRect(QPoint(along({-1, 0}).x(), along({0, -1}).y()), QPoint(along({1, 0}).x(), along({0, 1}).y()));
}

}  // namespace prefpane::testing
