#include "Mac/PreferencePane/Pages/Dial/DialPicture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"

namespace prefpane {

namespace {

constexpr QPointF kCentre{DialPicture::kSide / 2.0, DialPicture::kSide / 2.0};
const QColor kRingColour{0x3C, 0x3F, 0x41};
const QColor kKnurlColour{0x6E, 0x73, 0x76};
const QColor kCapColour{0x55, 0x59, 0x5B};
constexpr int kKnurls = 72;
// The arrows turn along this radius, inside the ring's knurls.
constexpr double kArrowRadius = (DialPicture::kRingRadius + DialPicture::kCapRadius) / 2.0;
constexpr double kArrowWidth = 10;

QPixmap transparentPicture() {
  QPixmap picture(DialPicture::size());
  picture.fill(Qt::transparent);
  return picture;
}

QPointF onCircle(double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {kCentre.x() + radius * std::cos(a), kCentre.y() - radius * std::sin(a)};
}

// An arc along the ring from `from` degrees over `span` degrees (counter-clockwise when
// positive), ending in an arrow head.
void drawTurnArrow(QPainter& p, double from, double span) {
  const QRectF circle(kCentre.x() - kArrowRadius, kCentre.y() - kArrowRadius, 2 * kArrowRadius, 2 * kArrowRadius);
  p.setPen(QPen(CorvaneAdditions::ostrelCiano(), kArrowWidth, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(circle, static_cast<int>(from * 16), static_cast<int>(span * 16));
  const double end = from + span;
  const double ahead = span > 0 ? end + 12 : end - 12;
  QPainterPath head;
  head.moveTo(onCircle(kArrowRadius + kArrowWidth, end));
  head.lineTo(onCircle(kArrowRadius, ahead));
  head.lineTo(onCircle(kArrowRadius - kArrowWidth, end));
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(CorvaneAdditions::ostrelCiano());
  p.drawPath(head);
}

void drawTurnArrows(QPainter& p) {
  drawTurnArrow(p, 100, 60);
  drawTurnArrow(p, 80, -60);
  drawTurnArrow(p, 280, 60);
  drawTurnArrow(p, 260, -60);
}

}  // namespace

QPixmap DialPicture::dial() {
  QPixmap picture = transparentPicture();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kRingColour);
  p.drawEllipse(kCentre, kRingRadius, kRingRadius);
  p.setPen(QPen(kKnurlColour, 2));
  for (int i = 0; i < kKnurls; ++i) {
    const double degrees = 360.0 * i / kKnurls;
    p.drawLine(onCircle(kRingRadius - 8, degrees), onCircle(kRingRadius - 2, degrees));
  }
  p.setPen(QPen(kKnurlColour, 3));
  p.setBrush(kCapColour);
  p.drawEllipse(kCentre, kCapRadius, kCapRadius);
  // The cap's mark, where the dial points.
  p.setPen(Qt::NoPen);
  p.setBrush(kKnurlColour);
  p.drawEllipse(onCircle(kCapRadius - 16, 90), 5, 5);
  return picture;
}

QPixmap DialPicture::overlay(int tag) {
  QPixmap picture = transparentPicture();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QColor lit = CorvaneAdditions::ostrelCiano();
  switch (tag) {
    case 1: drawTurnArrows(p); break;
    case 2: {
      lit.setAlphaF(0.35);
      p.setPen(QPen(CorvaneAdditions::ostrelCiano(), 4));
      p.setBrush(lit);
      p.drawEllipse(kCentre, kCapRadius - 2, kCapRadius - 2);
      // An arrow pointing down into the cap.
      QPainterPath arrow;
      arrow.addRect(QRectF(kCentre.x() - 6, kCentre.y() - 34, 12, 30));
      arrow.moveTo(kCentre.x() - 18, kCentre.y() - 4);
      arrow.lineTo(kCentre.x() + 18, kCentre.y() - 4);
      arrow.lineTo(kCentre.x(), kCentre.y() + 20);
      arrow.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(CorvaneAdditions::ostrelCiano());
      p.drawPath(arrow.simplified());
      break;
    }
    case 3:
      p.setPen(QPen(CorvaneAdditions::ostrelCiano(), 10));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(kCentre, kCapRadius - 10, kCapRadius - 10);
      drawTurnArrows(p);
      break;
    default: break;
  }
  return picture;
}

QPoint DialPicture::markOf(int tag) {
  switch (tag) {
    case 1: return onCircle(kArrowRadius, 130).toPoint();
    case 2: return QPoint(static_cast<int>(kCentre.x()), static_cast<int>(kCentre.y()) - 20);
    case 3: return onCircle(kCapRadius - 10, 200).toPoint();
    default: return {};
  }
}

}  // namespace prefpane
