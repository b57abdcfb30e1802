/*
 * Draws the add-host tile and its "+" as one clickable area. prepareLayer() builds the "+" and
 * each later setFrame() places it again through layoutPlus(), while press, release and hover go on
 * to the base layer. The frame of the "+" is relative to the tile, so hit testing and painting
 * both shift it by the tile's origin.
 */
#include "Mac/PreferencePane/Pages/Travex/QBUIAddHostLayer.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "Mac/PreferencePane/Pages/Travex/UnflippedGeometry.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "QBUIMonitorConfiguration";
constexpr double kPlusFontSize = 40;
constexpr double kPlusLeftInset = 3;
constexpr double kPlusRaise = 5;

// The scale of the screen the window is on; the primary screen's without a window.
double screenScale() {
  const QWidget* window = QApplication::activeWindow();
  const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

QBUIAddHostLayer::QBUIAddHostLayer() : contentScalingFactor_(screenScale()) {}

void QBUIAddHostLayer::prepareLayer() {
  borderWidth_ = 0;
  if (plusTextLayer_) return;
  plusTextLayer_ = std::make_unique<QBUIClickableTextLayer>("+", kPlusFontSize);
  // The constructor has sized the frame for the styled text, at most 44 points high; setString()
  // then drops the style but keeps that size for layoutPlus().
  plusTextLayer_->setString("+");
  plusTextLayer_->setCentred(true);
  plusTextLayer_->setContentsScale(contentScalingFactor_);
  layoutPlus();
  mouseExited();
}

// The "+" from 3 points inside the tile's left edge to its right edge, its bottom 5 points
// above the tile's vertical middle placement.
void QBUIAddHostLayer::layoutPlus() {
  if (!plusTextLayer_) return;
  const double plusHeight = plusTextLayer_->frame().height();
  // A tile of 50 by 92 with a "+" 44 high puts it at x 3, y (92 - 44) / 2 + 5 = 29, width 47.
  plusTextLayer_->setFrame(QRectF(kPlusLeftInset, (frame().height() - plusHeight) / 2 + kPlusRaise,
                                  frame().width() - kPlusLeftInset, plusHeight));
}

void QBUIAddHostLayer::setFrame(const QRectF& frame) {
  QBUIClickableLayer::setFrame(frame);
  layoutPlus();
}

bool QBUIAddHostLayer::hitTest(QPointF position) const {
  if (QBUIClickableLayer::hitTest(position)) return true;
  // The "+" may reach past a low tile, and a click there still counts.
  return plusTextLayer_ && unflipped::containsPoint(plusTextLayer_->frame().translated(frame().topLeft()), position);
}

void QBUIAddHostLayer::mouseDown() {
  paneLog(kTag, 3, "[QBUIAddHostLayer] -- Mouse down.");
  QBUIClickableLayer::mouseDown();
}

void QBUIAddHostLayer::mouseUp() {
  paneLog(kTag, 3, "[QBUIAddHostLayer] -- Mouse up.");
  QBUIClickableLayer::mouseUp();
}

void QBUIAddHostLayer::paint(QPainter& painter, const QRectF& widgetRect) const {
  QBUIClickableLayer::paint(painter, widgetRect);
  if (!plusTextLayer_) return;
  const QRectF plus = unflipped::toWidgetRect(plusTextLayer_->frame(), widgetRect.height()).translated(widgetRect.topLeft());
  plusTextLayer_->paint(painter, plus);
}

}  // namespace prefpane
