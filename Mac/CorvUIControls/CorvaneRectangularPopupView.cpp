/*
 * Ends a popup on a left click outside it or on Escape, using one event monitor for the mouse and
 * one for the keyboard. Allowing dismissal installs both; their handlers record the reason and
 * call dismissPopupView, which removes the monitors and then tells the delegate. The view does not
 * hide itself there, so that is left to the delegate or an override.
 */
#include "Mac/CorvUIControls/CorvaneRectangularPopupView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Mac/CorvUIControls/LocalEventMonitor.h"
#include "Mac/CorvUIControls/PopupListGeometry.h"

namespace {
constexpr auto kClickGuard = std::chrono::milliseconds(300);
}

CorvaneRectangularPopupView::CorvaneRectangularPopupView(QWidget* parent) : QWidget(parent) {}

// The monitors are created without a parent, so a popup destroyed while it is watching has to
// remove them itself.
CorvaneRectangularPopupView::~CorvaneRectangularPopupView() { removeMonitors(); }

void CorvaneRectangularPopupView::awakeFromNib() { sharedSetup(); }

void CorvaneRectangularPopupView::sharedSetup() {
  setUp_ = true;
  styleSheet_ = QBStyleSheet::styleSheetForView(this);
  lineColor_ = QColor(0, 0, 0, 0);
  backgroundColor_ = QColor(0, 0, 0, 0);
  update();
}

void CorvaneRectangularPopupView::setRoundedPopupViewBackgroundColor(const QColor& color) {
  // Setup resets both colours to transparent, so it must run before the colour is stored. For the
  // same reason a line colour has to be set after awakeFromNib or after the first call of this
  // setter.
  if (!setUp_) sharedSetup();
  backgroundColor_ = color;
  update();
}

void CorvaneRectangularPopupView::setRoundedPopupViewLineColor(const QColor& color) {
  lineColor_ = color;
  update();
}

void CorvaneRectangularPopupView::setRoundedPopupViewAllowDismissing(std::uint8_t allow) {
  allowDismissing_ = allow;
  setupMonitors();
}

// Can be called again: each monitor is created only when missing, and the click guard starts with
// the mouse monitor, so a repeated call does not extend it.
void CorvaneRectangularPopupView::setupMonitors() {
  if (!allowDismissing_) return;
  QPointer<CorvaneRectangularPopupView> self(this);
  if (!mouseMonitor_) {
    allowMouseClickAfterThisDate_ = corv::ui::UIClock::of(*this).now() + kClickGuard;
    mouseMonitor_ = new corv::ui::LocalEventMonitor({QEvent::MouseButtonPress}, [self](QEvent* event) {
      if (self) self->handleMouseDown(event);
    });
  }
  if (!keyboardMonitor_) {
    keyboardMonitor_ = new corv::ui::LocalEventMonitor({QEvent::KeyPress}, [self](QEvent* event) {
      if (self) self->handleKeyDown(event);
    });
  }
}

bool CorvaneRectangularPopupView::clickGuardOver() const {
  return mouseMonitor_ && corv::ui::UIClock::of(*this).now() >= allowMouseClickAfterThisDate_;
}

void CorvaneRectangularPopupView::removeMonitors() {
  if (mouseMonitor_) mouseMonitor_->remove();
  if (keyboardMonitor_) keyboardMonitor_->remove();
  mouseMonitor_ = nullptr;
  keyboardMonitor_ = nullptr;
}

void CorvaneRectangularPopupView::dismissPopupView() {
  // The monitors go first and no member is used after the callback, so the delegate may install
  // them again or delete the popup.
  removeMonitors();
  if (auto* delegate = dynamic_cast<CorvaneRectangularPopupViewDelegate*>(delegate_.data()))
    delegate->popupDidDismiss(this);
}

void CorvaneRectangularPopupView::handleMouseDown(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  // A popup not on screen (made ahead of its first show, or faded out) has nothing to dismiss:
  // the press that opens it must not end it.
  if (modal_ || mouse->button() != Qt::LeftButton || !isVisible()) return;
  // With the monitor installed at 10.0 s, a press at 10.2 s is ignored and one at 10.3 s counts.
  if (corv::ui::UIClock::of(*this).now() < allowMouseClickAfterThisDate_) return;
  // Qt reports the pixel hit, counted from the top; in bottom-up points that pixel is
  // the square whose lower edge lies one point below the top-down position.
  const QPointF local = mouse->globalPosition() - QPointF(mapToGlobal(QPoint(0, 0)));
  // For a height of 100, the top pixel row 0 becomes 99 and the bottom row 99 becomes 0; a press
  // just below the popup gives -1.
  const corv::ui::Point point{local.x(), height() - 1 - local.y()};
  if (corv::ui::popupClickIsInside(point, {double(width()), double(height())})) return;
  // Stored before the dismissal so that the delegate can read it in popupDidDismiss.
  reasonForDismissing_ = kDismissedByOutsideClick;
  dismissPopupView();
}

void CorvaneRectangularPopupView::handleKeyDown(QEvent* event) {
  if (modal_) return;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return;
  reasonForDismissing_ = kDismissedByEscape;
  dismissPopupView();
}

bool CorvaneRectangularPopupView::checkPopupView(std::int32_t y) const {
  return corv::ui::popupBandContains(height(), y);
}

void CorvaneRectangularPopupView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backgroundColor_) painter.fillRect(rect(), *backgroundColor_);
  if (lineColor_ && lineColor_->alpha() > 0) {
    painter.setPen(QPen(*lineColor_, 1));
    // The inset of half a pixel keeps the 1 wide line wholly inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

// Clicks on the popup's empty parts go no further.
void CorvaneRectangularPopupView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CorvaneRectangularPopupView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CorvaneRectangularPopupView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
