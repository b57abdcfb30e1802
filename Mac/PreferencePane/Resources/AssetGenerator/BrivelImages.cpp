#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace brivel::assets {

namespace {

// The palette of the window's controls.
const QColor kCyan(1, 234, 209);
const QColor kLightGrey(130, 131, 132);
const QColor kDisabledGrey(88, 90, 91);
const QColor kDarkGrey(34, 36, 37);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(232, 72, 62);
const QColor kAmber(240, 168, 40);
const QColor kGreen(52, 190, 96);

QPen pen(const QColor& colour, qreal width) {
  QPen p(colour, width);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// A battery lying on its side, 24 x 12 points: shell, tip, and a fill of `tenths` of its
// length in `fill`; a bolt when charging, a question mark's dot and bar when unknown.
enum class BatteryMark { None, Bolt, Unknown };
BrivelImage battery(const char* name, int tenths, QColor fill, BatteryMark mark) {
  return {name, QSize(24, 12), [tenths, fill, mark](QPainter& p) {
            p.setPen(pen(kLightGrey, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.5, 0.5, 21, 11), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(kLightGrey);
            p.drawRect(QRectF(22, 3.5, 2, 5));
            if (tenths > 0) {
              p.setBrush(fill);
              p.drawRect(QRectF(2, 2, 18.0 * tenths / 10, 8));
            }
            if (mark == BatteryMark::Bolt) {
              p.setBrush(kWhite);
              p.drawPolygon(QPolygonF({{12, 1.5}, {7, 6.5}, {10.5, 6.5}, {9.5, 10.5}, {14.5, 5.5}, {11, 5.5}}));
            } else if (mark == BatteryMark::Unknown) {
              p.setPen(pen(kLightGrey, 1.5));
              p.drawLine(QPointF(11, 3), QPointF(11, 6.5));
              p.drawPoint(QPointF(11, 9));
            }
          }};
}

// The glyph of a link, 16 x 16 points, in `colour`; disconnected links are crossed out.
enum class Link { Receiver, ReadyReceiver, KestrinReceiver, Cable, Bluetooth };
void drawLink(QPainter& p, Link link, const QColor& colour) {
  p.setPen(pen(colour, 1.5));
  p.setBrush(Qt::NoBrush);
  switch (link) {
    case Link::Receiver:
    case Link::ReadyReceiver:
    case Link::KestrinReceiver:
      // A plug with its connector: the ready receiver gets a star, the Kestrin one a bar.
      p.drawRoundedRect(QRectF(5, 2, 6, 9), 1.5, 1.5);
      p.drawRect(QRectF(6.5, 11, 3, 3));
      if (link == Link::ReadyReceiver) p.drawPoint(QPointF(8, 6.5));
      if (link == Link::KestrinReceiver) p.drawLine(QPointF(6.5, 5), QPointF(9.5, 5));
      break;
    case Link::Cable: {
      QPainterPath cord;
      cord.moveTo(8, 15);
      cord.cubicTo(8, 11, 4, 11, 4, 7);
      p.drawPath(cord);
      p.drawRoundedRect(QRectF(1.5, 1.5, 5, 5.5), 1, 1);
      p.drawLine(QPointF(3, 1.5), QPointF(3, 0.5));
      p.drawLine(QPointF(5, 1.5), QPointF(5, 0.5));
      break;
    }
    case Link::Bluetooth:
      p.drawPolyline(QPolygonF({{4.5, 5}, {11, 11}, {8, 14}, {8, 2}, {11, 5}, {4.5, 11}}));
      break;
  }
}

BrivelImage link(const char* name, Link glyph, QColor colour, bool connected) {
  return {name, QSize(16, 16), [glyph, colour, connected](QPainter& p) {
            drawLink(p, glyph, colour);
            if (!connected) {
              p.setPen(pen(kRed, 1.5));
              p.drawLine(QPointF(2, 14), QPointF(14, 2));
            }
          }};
}

// A chevron, a stroked V: 8 x 14 points pointing left, 14 x 8 points pointing up or down.
enum class Pointing { Left, Up, Down };
BrivelImage chevron(const char* name, Pointing way, QColor colour) {
  const bool across = way != Pointing::Left;
  return {name, across ? QSize(14, 8) : QSize(8, 14), [way, across, colour](QPainter& p) {
            if (across) {
              // The left-pointing V turned about its centre.
              p.translate(7, 4);
              p.rotate(way == Pointing::Up ? 90 : -90);
              p.translate(-4, -7);
            }
            p.setPen(pen(colour, 2));
            p.drawPolyline(QPolygonF({{6.5, 1.5}, {1.5, 7}, {6.5, 12.5}}));
          }};
}

// The application-specific settings glyph, 32 x 32 points: a grid of four rounded squares.
BrivelImage applicationGrid(const char* name, QColor colour) {
  return {name, QSize(32, 32), [colour](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (qreal x : {4.0, 17.0})
              for (qreal y : {4.0, 17.0}) p.drawRoundedRect(QRectF(x, y, 11, 11), 2.5, 2.5);
          }};
}

// Adding an application, 32 x 32 points: a plus in a ring.
BrivelImage addApplication(const char* name, QColor colour) {
  return {name, QSize(32, 32), [colour](QPainter& p) {
            p.setPen(pen(colour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(4, 4, 24, 24));
            p.drawLine(QPointF(16, 10), QPointF(16, 22));
            p.drawLine(QPointF(10, 16), QPointF(22, 16));
          }};
}

// A receiver's logo, 64 x 64 points: a rounded tile with the receiver's glyph.
BrivelImage receiverLogo(const char* name, Link glyph, QColor tile) {
  return {name, QSize(64, 64), [glyph, tile](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(tile);
            p.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
            p.translate(8, 8);
            p.scale(3, 3);
            drawLink(p, glyph, kWhite);
          }};
}

// A direction arrow of the gesture editors, 24 x 24 points, pointing up and turned by
// `degrees` clockwise.
BrivelImage directionArrow(const char* name, qreal degrees, QColor colour) {
  return {name, QSize(24, 24), [degrees, colour](QPainter& p) {
            p.translate(12, 12);
            p.rotate(degrees);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(QPolygonF({{0, -10}, {8, 0}, {3, 0}, {3, 10}, {-3, 10}, {-3, 0}, {-8, 0}}));
          }};
}

// The gesture editors' circle of the button direction, 24 x 24 points.
BrivelImage buttonCircle(const char* name, QColor colour) {
  return {name, QSize(24, 24), [colour](QPainter& p) {
            p.setPen(pen(colour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(8, 8, 8, 8));
          }};
}

// The question mark that stands in for an application without an icon of its own, 32 x 32
// points: a grey rounded tile with a white mark.
BrivelImage questionMark(const char* name) {
  return {name, QSize(32, 32), [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kLightGrey);
            p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
            QPainterPath hook;
            hook.moveTo(11, 12);
            hook.cubicTo(11, 6.5, 21, 6.5, 21, 12);
            hook.cubicTo(21, 15.5, 16, 16, 16, 20);
            p.setPen(pen(kWhite, 3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(kWhite);
            p.drawEllipse(QPointF(16, 25), 2, 2);
          }};
}

// An installation's outcome at the end of an application row, 22 x 22 points: a green
// disc with a check mark, or a red disc with a cross.
BrivelImage outcomeMark(const char* name, bool succeeded) {
  return {name, QSize(22, 22), [succeeded](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(succeeded ? kGreen : kRed);
            p.drawEllipse(QRectF(1, 1, 20, 20));
            p.setPen(pen(kWhite, 2.5));
            if (succeeded) {
              p.drawPolyline(QPolygonF({{6, 11.5}, {9.5, 15}, {16, 7.5}}));
            } else {
              p.drawLine(QPointF(7, 7), QPointF(15, 15));
              p.drawLine(QPointF(15, 7), QPointF(7, 15));
            }
          }};
}

// A play button's triangle in a ring, 22 x 22 points: white at rest, cyan under the pointer.
BrivelImage playButton(const char* name, QColor colour) {
  return {name, QSize(22, 22), [colour](QPainter& p) {
            QPainterPath mark;
            mark.setFillRule(Qt::OddEvenFill);
            mark.addEllipse(QRectF(1, 1, 20, 20));
            mark.addEllipse(QRectF(2.5, 2.5, 17, 17));
            mark.addPolygon(QPolygonF({{8.5, 6.5}, {16, 11}, {8.5, 15.5}, {8.5, 6.5}}));
            p.fillPath(mark, colour);
          }};
}

}  // namespace

const std::vector<BrivelImage>& brivelImages() {
  static const std::vector<BrivelImage> images = {
      battery("batteryCritical", 1, kRed, BatteryMark::None),
      battery("batteryLow", 3, kAmber, BatteryMark::None),
      battery("batteryGood", 7, kCyan, BatteryMark::None),
      battery("batteryFull", 10, kCyan, BatteryMark::None),
      battery("batteryCharging", 6, kCyan, BatteryMark::Bolt),
      battery("batteryUnknown", 0, kLightGrey, BatteryMark::Unknown),
      link("tavrin_connected", Link::Receiver, kWhite, true),
      link("tavrin_connected_black", Link::Receiver, kBlack, true),
      link("tavrin_disconnected", Link::Receiver, kLightGrey, false),
      link("cable_connected", Link::Cable, kWhite, true),
      link("cable_disconnected", Link::Cable, kLightGrey, false),
      link("tavrin_ready_connected", Link::ReadyReceiver, kWhite, true),
      link("tavrin_ready_disconnected", Link::ReadyReceiver, kLightGrey, false),
      link("kestrin_connected", Link::KestrinReceiver, kWhite, true),
      link("kestrin_disconnected", Link::KestrinReceiver, kLightGrey, false),
      link("bluetooth_connected", Link::Bluetooth, kWhite, true),
      link("bluetooth_connected_black", Link::Bluetooth, kBlack, true),
      link("bluetooth_disconnected", Link::Bluetooth, kLightGrey, false),
      link("bluetooth_logo", Link::Bluetooth, kBlack, true),
      chevron("chevron_left_white", Pointing::Left, kWhite),
      chevron("chevron_left_ciano", Pointing::Left, kCyan),
      chevron("chevron_left_black", Pointing::Left, kBlack),
      chevron("down-chevron-white", Pointing::Down, kWhite),
      chevron("down-chevron-disabled", Pointing::Down, kDisabledGrey),
      chevron("down-chevron-teal", Pointing::Down, kCyan),
      chevron("up-chevron-white", Pointing::Up, kWhite),
      chevron("up-chevron-disabled", Pointing::Up, kDisabledGrey),
      chevron("up-chevron-teal", Pointing::Up, kCyan),
      applicationGrid("appSS_on", kWhite),
      applicationGrid("appSS_off", kDisabledGrey),
      applicationGrid("appSS_hover", kCyan),
      addApplication("addProfile", kWhite),
      receiverLogo("corv_kestrin_icon", Link::KestrinReceiver, kDarkGrey),
      receiverLogo("tavrin_icon", Link::Receiver, kDarkGrey),
      directionArrow("UpArrow", 0, kLightGrey),
      directionArrow("UpArrow_Selected", 0, kCyan),
      directionArrow("RightArrow", 90, kLightGrey),
      directionArrow("RightArrow_Selected", 90, kCyan),
      directionArrow("DownArrow", 180, kLightGrey),
      directionArrow("DownArrow_Selected", 180, kCyan),
      directionArrow("LeftArrow", 270, kLightGrey),
      directionArrow("LeftArrow_Selected", 270, kCyan),
      buttonCircle("ButtonCircle", kLightGrey),
      buttonCircle("ButtonCircle_Selected", kCyan),
      questionMark("questionMark"),
      outcomeMark("GreenCheckMark", true),
      outcomeMark("RedCross", false),
      playButton("play-white", kWhite),
      playButton("play-ciano", kCyan),
  };
  return images;
}

}  // namespace brivel::assets
