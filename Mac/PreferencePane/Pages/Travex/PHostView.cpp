/*
 * Moves one host's tile inside the editor and paints its state. A press stores the grab point, a
 * drag step shifts the frame by the pointer's distance from that point and clamps it, and then the
 * editor is told. Frames are y-up for callers and are flipped to Qt's y-down geometry against the
 * parent's height. currentFrame_ holds the destination while frame() reads the present geometry,
 * so the two differ during an animated move. The controller reads the tile's fields back, so a
 * setter stores its field before it calls the controller.
 */
#include "Mac/PreferencePane/Pages/Travex/PHostView.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "Mac/PreferencePane/Pages/Travex/QBUIMonitorConfigurationView.h"
#include "Mac/PreferencePane/Pages/Travex/UnflippedGeometry.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "QBUIMonitorConfiguration";
constexpr int kBridgeInsetPlain = 5;
constexpr int kBridgeInsetWithCorners = 10;
const char* yesNo(bool b) { return b ? "YES" : "NO"; }
}  // namespace

PHostView::PHostView(const QRectF& frame, std::shared_ptr<QBTravexHost> host,
                     QBUIMonitorConfigurationView* configurationView)
    : QWidget(configurationView),
      hostModel_(std::move(host)),
      configurationView_(configurationView),
      currentFrame_(frame) {
  setObjectName("PHostView");
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  myViewController_ =
      std::make_unique<PHostViewController>(this, configurationView->agentLink(), configurationView->resources());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myViewController_->view());
  // Makes the tile draggable and fills the labels from hostModel_, so it must follow the
  // controller's creation.
  myViewController_->setTravexHostView(this);
  setGeometry(unflipped::toWidgetRect(frame, parentHeight()).toRect());
}

PHostView::~PHostView() {
  // The step handler uses this tile, so its animations end while the members still exist.
  for (QVariantAnimation* a : findChildren<QVariantAnimation*>()) a->stop();
}

qreal PHostView::parentHeight() const { return parentWidget() ? parentWidget()->height() : height(); }

// Refreshes texts only; the page colours follow at the next setIsCurrentHost() or setConnected().
void PHostView::setHostModel(std::shared_ptr<QBTravexHost> host) {
  hostModel_ = std::move(host);
  myViewController_->modelChanged();
}

void PHostView::setIsCurrentHost(bool current) {
  isCurrentHost_ = current;
  const bool excluded = hostModel_ && hostModel_->disableTravexMultipleMonitor();
  const QColor accent(30, 232, 198);
  const QColor grey(88, 90, 91);
  // Exclusion outranks being current: an excluded current host is grey, not accent.
  const QColor outer = excluded ? grey : current ? accent : QColor(Qt::white);
  const QColor menu = excluded ? grey : current ? accent : QColor(26, 27, 28);
  if (myViewController_->tab1View) myViewController_->tab1View->setColor(outer);
  if (myViewController_->tab3View) myViewController_->tab3View->setColor(outer);
  if (myViewController_->tab2View) myViewController_->tab2View->setColor(menu);
  myViewController_->updateMenuHighlightColor();
}

void PHostView::setConnected(bool connected) {
  connected_ = connected;
  myViewController_->modelChanged();
  setIsCurrentHost(isCurrentHost_);
}

// Hides QWidget::setEnabled(), which is not virtual. Qt still counts the tile as enabled and
// delivers its mouse events, so the handlers test enabled_ themselves.
void PHostView::setEnabled(bool enabled) {
  paneLog(kTag, 3, "[PHostView setEnabled: %s]", yesNo(enabled));
  enabled_ = enabled;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
  }
  effect->setOpacity(enabled ? 1.0 : 0.4);
  myViewController_->updateMenuHighlightColor();
}

void PHostView::setHotCorners(bool hotCorners) {
  paneLog(kTag, 3, "PHostView (host %s) hotCorners = %d", hostModel_ ? hostModel_->hostName().c_str() : "",
          hotCorners ? 1 : 0);
  hotCorners_ = hotCorners;
  myViewController_->setBridgeInset(hotCorners ? kBridgeInsetWithCorners : kBridgeInsetPlain);
}

void PHostView::showBridge(const std::string& side, bool show) {
  PHostViewController& c = *myViewController_;
  QWidget* bar = side == "left" ? c.leftBridge.data()
                 : side == "right" ? c.rightBridge.data()
                 : side == "top" ? c.topBridge.data()
                 : side == "bottom" ? c.bottomBridge.data()
                                    : nullptr;
  if (bar) bar->setVisible(show);
}

void PHostView::enableRemove(bool enable) { myViewController_->enableRemove(enable); }

QRectF PHostView::frame() const { return unflipped::fromWidgetRect(QRectF(geometry()), parentHeight()); }

void PHostView::setFrame(const QRectF& frame) {
  paneLog(kTag, 3, "[PHostView (host %s) setFrame: (%f, %f, %f, %f)]", hostModel_ ? hostModel_->hostName().c_str() : "",
          frame.x(), frame.y(), frame.width(), frame.height());
  // During an animated move currentFrame_ keeps that move's end, so targetFrame() still answers
  // the destination.
  if (!animationInProgress_) {
    paneLog(kTag, 3, "-- setting _currentFrame");
    currentFrame_ = frame;
  }
  setGeometry(unflipped::toWidgetRect(frame, parentHeight()).toRect());
}

void PHostView::animatedSetFrame(const QRectF& frame, int durationMs) {
  const int id = ++animationID_;
  const std::string name = hostModel_ ? hostModel_->hostName() : std::string();
  paneLog(kTag, 3, "[PHostView (host %s) animatedSetFrame: (%f, %f, %f, %f)] - animation ID: %d", name.c_str(),
          frame.x(), frame.y(), frame.width(), frame.height(), id);
  currentFrame_ = frame;
  animationInProgress_ = true;
  // An earlier move still runs to its end (and ends the in-progress mark then), but no
  // longer moves the tile.
  if (animation_) animation_->disconnect(this);
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(this->frame());
  animation->setEndValue(frame);
  animation->setDuration(durationMs);
  // This connection has the tile as its receiver, so disconnect(this) above cuts it; the finished
  // connection below has the animation itself and survives.
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    setGeometry(unflipped::toWidgetRect(value.toRectF(), parentHeight()).toRect());
  });
  connect(animation, &QVariantAnimation::finished, animation, [self = QPointer<PHostView>(this), name, id] {
    if (!self) return;
    self->animationInProgress_ = false;
    paneLog(kTag, 3, "===> animatedSetFrame (host %s) positioning complete - animation ID: %d", name.c_str(), id);
  });
  animation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The event position is local to the tile, so the flip uses the tile's own height, not the
// parent's.
QPointF PHostView::tilePoint(const QMouseEvent* event) const {
  return unflipped::fromWidgetPoint(event->position(), height());
}

void PHostView::pressAt(QPointF point) {
  pressed_ = true;
  paneLog(kTag, 3, "-- mouse down at (%f, %f)", point.x(), point.y());
  // Stored before the editor is called, so clickedPoint() is already valid there.
  clickedPoint_ = point;
  raise();
  if (configurationView_) configurationView_->onHostMouseDown(this);
}

void PHostView::mousePressEvent(QMouseEvent* event) {
  paneLog(kTag, 3, "[PHostView mouseDown]");
  if (event->button() != Qt::LeftButton) return;
  if (enabled_) pressAt(tilePoint(event));
}

void PHostView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;  // a plain move over the tile
  if (!draggable_ || !enabled_) return;
  if (!pressed_) {
    paneLog(kTag, 1, "[PHostView mouseDragged] - mouseDown not received!");
    // Taking the present position as the grab point makes the first shift zero, so the tile does
    // not jump.
    pressAt(tilePoint(event));
  }
  const QPointF location = tilePoint(event);
  const QRectF current = frame();
  // Both points are relative to the tile, which follows the pointer, so their difference is the
  // distance still to go: grabbed at (10, 20) and now at (15, 18), the tile moves by (5, -2).
  QPointF origin = current.topLeft() + (location - clickedPoint_);
  const QWidget* parent = parentWidget();
  const qreal maxX = parent ? parent->width() - current.width() : origin.x();
  const qreal maxY = parent ? parent->height() - current.height() : origin.y();
  // In an editor 620 wide a tile 420 wide keeps x within 0 to 200. If the tile is wider than the
  // editor, the negative maximum wins over 0.
  origin.setX(std::min(std::max(origin.x(), 0.0), maxX));
  origin.setY(std::min(std::max(origin.y(), 0.0), maxY));
  setFrame(QRectF(origin, current.size()));
  if (configurationView_) configurationView_->onHostMouseDragged(this);
}

void PHostView::mouseReleaseEvent(QMouseEvent* event) {
  // A release is reported without testing enabled_ or pressed_, so the editor can get one with no
  // press before it.
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;
  paneLog(kTag, 3, "[PHostView mouseUp]");
  if (configurationView_) configurationView_->onHostMouseUp(this);
}

void PHostView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Qt runs the tile's layout before this handler, so the controller's view already has its new
  // size.
  myViewController_->layoutBridges();
}

}  // namespace prefpane
