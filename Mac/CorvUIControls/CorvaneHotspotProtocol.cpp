#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "Mac/CorvUIControls/Deferred.h"

namespace {
constexpr auto kClickGuard = std::chrono::milliseconds(300);

template <typename Message>
void deliverLater(CorvaneHotspotProtocol* hotspot, QObject* delegate, Message message) {
  if (!dynamic_cast<CorvaneHotspotDelegate*>(delegate)) return;
  QPointer<CorvaneHotspotProtocol> self(hotspot);
  corv::ui::performLater(delegate, [self, delegate, message] {
    auto* receiver = dynamic_cast<CorvaneHotspotDelegate*>(delegate);
    if (self && receiver) (receiver->*message)(self);
  });
}
}  // namespace

CorvaneHotspotProtocol::CorvaneHotspotProtocol(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CorvaneHotspotProtocol::notifyDelegateHotspotSelected() {
  deliverLater(this, delegate_, &CorvaneHotspotDelegate::hotspotSelected);
}
void CorvaneHotspotProtocol::notifyDelegateHotspotEntered() {
  deliverLater(this, delegate_, &CorvaneHotspotDelegate::hotspotEntered);
}
void CorvaneHotspotProtocol::notifyDelegateHotspotExited() {
  deliverLater(this, delegate_, &CorvaneHotspotDelegate::hotspotExited);
}

void CorvaneHotspotProtocol::addTrackingArea(const corv::ui::Rect& rect) { trackingRect_ = rect; }

bool CorvaneHotspotProtocol::wantsPointingHand(const corv::ui::Point& p) const {
  return hoverable_ && p.x >= 0 && p.x < width() && p.y >= 0 && p.y < height();
}

void CorvaneHotspotProtocol::updateCursor(const corv::ui::Point& point) {
  setCursor(wantsPointingHand(point) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CorvaneHotspotProtocol::trackPointer(const QPointF& position, bool left) {
  if (!trackingRect_) return;
  const corv::ui::Point p = corv::ui::pixelCentre(position, height());
  const auto& r = *trackingRect_;
  const bool inside = !left && p.x >= r.x && p.x < r.maxX() && p.y >= r.y && p.y < r.maxY();
  if (inside && !pointerInTrackingArea_) {
    pointerInTrackingArea_ = true;
    mouseEnteredTrackingArea();
  }
  if (inside) {
    mouseMovedInTrackingArea(p);
    updateCursor(p);
  }
  if (!inside && pointerInTrackingArea_) {
    pointerInTrackingArea_ = false;
    mouseExitedTrackingArea();
  }
}

void CorvaneHotspotProtocol::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  trackPointer(event->position(), false);
}

void CorvaneHotspotProtocol::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  trackPointer({}, true);
}

void CorvaneHotspotProtocol::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  trackPointer(event->position(), false);
}

bool CorvaneHotspotProtocol::clickGuardOver() const {
  return !lastClickDate_ || corv::ui::UIClock::of(*this).now() - *lastClickDate_ >= kClickGuard;
}

void CorvaneHotspotProtocol::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const auto now = corv::ui::UIClock::of(*this).now();
  if (lastClickDate_ && now - *lastClickDate_ < kClickGuard) return;
  lastClickDate_ = now;
  acceptedClick(corv::ui::pixelCentre(event->position(), height()));
}
